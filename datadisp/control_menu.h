// The CONTROLS menu (F1 on every screen): the pick, then the command it sends.
#pragma once

namespace qx::datadisp {

struct Context;

inline constexpr int kMenuEscape = 27;

// Shows the menu, lets the operator pick, closes it and returns the pick (0..8) or 27 (Esc).
int controls_menu(Context& context);
// Runs the action of menu item `index` with the values of the setup values.
void control_dispatch(Context& context, int index);

}  // namespace qx::datadisp
