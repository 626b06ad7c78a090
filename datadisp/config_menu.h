// The SYSTEM CONFIG menu (F7 on the main data screen): COM1/COM2, colour/monochrome, saving
// "rxdisp.cfg", the baud rate sub-menu, and the apply step that puts the choices into effect.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace qx::datadisp {

struct Context;

inline constexpr int kConfigExit = 6;
inline constexpr int kConfigEscape = 27;

// The menu items (index 0..6) and the baud rate sub-menu items (index 0..3).
extern const std::array<std::string_view, 7> kConfigItems;
extern const std::array<std::string_view, 4> kBaudItems;

// Runs the menu; returns 6 (EXIT) or 27 (Esc). The pending configuration then holds the
// operator's choices (after Esc it equals the current one again).
int system_config_menu(Context& context);

// The selection loop of the menu (the highlighting of the pending port and display mode, the
// current item blinking); runs the baud sub-menu itself (then returns 5). Returns an item
// index or 27.
int config_pick(Context& context, int top, int left, std::span<const std::string_view> items);

// The selection loop of the baud sub-menu, starting at the current (not the pending) rate;
// returns a baud index (Esc: the current one).
int baud_pick(Context& context, int top, int left, std::span<const std::string_view> items);

// Writes the pending configuration to "rxdisp.cfg" (three bytes); a failure is reported only
// through the critical-error rule. Returns whether the file was written.
bool save_config(Context& context);

// After the menu (either result): a changed display mode rebuilds the main data screen in the
// new palette, a changed port or rate reopens the port and redraws the status line, and any
// change blanks and redraws the fields.
void apply_system_config(Context& context);

}  // namespace qx::datadisp
