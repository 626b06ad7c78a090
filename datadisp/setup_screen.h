// Screen 3, the setup values ("DISK DEFAULTS"): the 33 fields of SetupValues in three columns,
// their display texts, the editor (F2), save (F3), reload (F4) and the log-name advance (F8).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qx::datadisp {

struct Context;
struct SetupValues;
class Screen;

inline constexpr int kSetupFieldCount = 33;

// The option tables of the toggle fields; a stored index outside its table shows as blanks.
enum class SetupOption : std::uint8_t {
  store, position_format, nav_mode, datum, velocity_format, velocity_units, on_off
};
std::span<const std::string_view> setup_option_table(SetupOption option);
std::string_view setup_option_text(SetupOption option, unsigned index);

// Where field 0..32 sits: its label, its value, and its column (0: fields 0..11, 1: 12..21,
// 2: 22..32). The value area, which each display text is padded to, is 14 columns in the first
// column (the widest texts: 14-character names, an ECEF or altitude near the int32 limits),
// 10 in the second and 9 in the third (it ends before the frame at column 80).
struct SetupFieldPlace {
  std::string_view label;
  int label_row, label_col;
  int value_row, value_col;
  int column;
  int area;
};
const SetupFieldPlace& setup_field_place(int index);

using SetupTexts = std::array<std::string, kSetupFieldCount>;

// The heading, the 33 labels and the help line with the four arrows.
void draw_setup_labels(Context& context);
// capture_clock, then every display text from the setup values.
SetupTexts format_setup_values(Context& context);
// Each text at its value position, padded to its area, in palette entry 3.
void draw_setup_values(Context& context, const SetupTexts& texts);
// F2: edits field by field from the latitude until Esc.
void run_setup_editor(Context& context);

// F8: the next numbered names, oemN.log for the data log and rawN.log for the raw log. Returns
// true when a name changed. A data log name without '.' changes nothing; a number after "oem"
// above 99 or below 0 stops before the raw log name (no number counts as 0); for the raw log
// name the same rules end only its own change.
bool advance_log_names(SetupValues& values);

// ECEF and UTM forms of the initial position from its latitude, longitude and altitude.
void recompute_position_forms(SetupValues& values);

std::unique_ptr<Screen> make_setup_screen(Context& context);

}  // namespace qx::datadisp
