/*
 * Shows the setup values from one table of fields, in which an entry joins a screen place to a
 * SetupValues member and a display format. The index into that table ties everything together:
 * labels, texts and value positions are all looked up by it. Drawing has two steps: the values,
 * with a freshly captured clock, become an array of texts, and the texts are then padded and put
 * on the screen. The screen class maps the function keys to editing, saving, loading and stepping
 * the log names, and works on the values held in the context.
 */
#include "setup_screen.h"

#include <cstdio>

#include "clock_capture.h"
#include "context.h"
#include "logs.h"
#include "map_datum.h"
#include "position_text.h"
#include "screen.h"
#include "screen_window.h"
#include "setup_fields.h"
#include "setup_file.h"

namespace qx::datadisp {

namespace {

using K = SetupFieldKind;
using O = SetupOption;
using V = SetupValues;

// The position in a table is the stored value, so the order must not change. Shorter words carry
// blanks up to the table's common width, so a new choice fully covers the one it replaces.
constexpr std::string_view kStore[] = {"NVRAM", "RAM  "};
constexpr std::string_view kPositionFormat[] = {"L/L/AM", "L/L/AF", "ECEF  ", "UTM/A "};
constexpr std::string_view kNavMode[] = {"AUTO", "2D  ", "3D  "};
constexpr std::string_view kVelocityFormat[] = {"S&H", "NED"};
constexpr std::string_view kVelocityUnits[] = {"K/H", "M/H", "KTS", "M/S", "F/S"};
constexpr std::string_view kOnOff[] = {"OFF", "ON "};

// Indexed by column. From the value columns these areas cover 20..33, 45..54 and 71..79, which
// keeps them clear of the labels at 35 and 62 and of the frame at 80.
constexpr int kAreas[] = {14, 10, 9};

// The label column decides the screen column, and with it the area: 5 gives 0, 35 gives 1 and
// anything else gives 2. Label and value share a row.
constexpr SetupFieldPlace place(std::string_view label, int row, int label_col, int value_col) {
  const int column = label_col == 5 ? 0 : label_col == 35 ? 1 : 2;
  return SetupFieldPlace{label, row, label_col, row, value_col, column, kAreas[column]};
}
// The three columns of labels (5, 35, 62) and values (20, 45, 71).
constexpr SetupFieldPlace first(std::string_view label, int row) { return place(label, row, 5, 20); }
constexpr SetupFieldPlace second(std::string_view label, int row) { return place(label, row, 35, 45); }
constexpr SetupFieldPlace third(std::string_view label, int row) { return place(label, row, 62, 71); }

// This and the next helpers set the one member pointer that fits the kind and leave the others
// null. display_text picks the pointer by kind, so the two must agree.
SetupField i32(SetupFieldPlace p, std::int32_t V::*member, const char* format) {
  SetupField f{p, K::int32, format};
  f.i32 = member;
  return f;
}
SetupField i16(SetupFieldPlace p, std::int16_t V::*member, const char* format) {
  SetupField f{p, K::int16, format};
  f.i16 = member;
  return f;
}
SetupField scaled(SetupFieldPlace p, K kind, std::int16_t V::*member) {
  SetupField f{p, kind, "%.02f  "};
  f.i16 = member;
  return f;
}
SetupField text(SetupFieldPlace p, K kind, std::string V::*member, const char* format) {
  SetupField f{p, kind, format};
  f.text = member;
  return f;
}
SetupField option(SetupFieldPlace p, std::uint16_t V::*member, O table) {
  SetupField f{p, K::option};
  f.index = member;
  f.option = table;
  return f;
}

// The order is the field index: 12 entries for the first column, then 10, then 11. SetupTexts uses
// the same index, so moving an entry renumbers the fields. The table is built on the first call
// and then shared.
const std::array<SetupField, kSetupFieldCount>& fields() {
  static const std::array<SetupField, kSetupFieldCount> table = {{
      {first("DDMM.HH N/S", 6), K::latitude},
      {first("DDDMM.HH E/W", 7), K::longitude},
      i32(first("ECEFX", 9), &V::init_ecef_x, "%07ld  "),
      i32(first("ECEFY", 10), &V::init_ecef_y, "%07ld  "),
      i32(first("ECEFZ", 11), &V::init_ecef_z, "%07ld  "),
      i32(first("NORTH", 13), &V::init_northing, "%ld "),
      i32(first("EAST", 14), &V::init_easting, "%ld  "),
      i16(first("ZONE", 15), &V::init_zone, "%d  "),
      i32(first("ALT", 16), &V::init_altitude, "%ld  "),
      text(first("HEMI", 17), K::hemisphere, &V::init_hemisphere, "%s  "),
      text(first("RAW LOG", 19), K::name, &V::raw_log_name, "%s"),
      text(first("DATA LOG", 20), K::name, &V::data_log_name, "%s"),
      {second("MM/DD/YY", 6), K::clock_date},
      {second("HH:MM:SS", 7), K::clock_time},
      option(second("DATUM", 9), &V::map_datum, O::datum),
      option(second("POS FMT", 11), &V::position_format, O::position_format),
      option(second("POS MOD", 12), &V::nav_mode, O::nav_mode),
      scaled(second("PDOP CO", 14), K::pdop_cutoff, &V::pdop_cutoff),
      scaled(second("LOC OFF", 15), K::local_offset, &V::local_offset),
      i16(second("MIN SIG", 17), &V::min_signal, "%d  "),
      i16(second("MASK", 19), &V::mask_angle, "%d  "),
      option(second("STORE", 20), &V::setup_store, O::store),
      i16(third("Type 81", 6), &V::rate_81, "%d  "),
      i16(third("Type 82", 7), &V::rate_82, "%d  "),
      i16(third("Type 83", 8), &V::rate_83, "%d  "),
      i16(third("Type 84", 9), &V::rate_84, "%d  "),
      i16(third("VEL ADV", 12), &V::velocity_averaging, "%d  "),
      option(third("VEL FMT", 13), &V::velocity_format, O::velocity_format),
      option(third("VEL UNT", 14), &V::velocity_units, O::velocity_units),
      option(third("MAG HED", 17), &V::magnetic_heading, O::on_off),
      option(third("LOC TIM", 18), &V::local_time, O::on_off),
      option(third("DR", 19), &V::dead_reckoning, O::on_off),
      option(third("FRC ALT", 20), &V::force_altitude, O::on_off),
  }};
  return table;
}

// The arguments must have the types the format names, since snprintf cannot check them; this is
// why display_text casts to long for "%ld" and to int for "%d". A text is cut at 63 characters.
template <typename... Args>
std::string print(const char* format, Args... args) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Pads but does not cut: a text longer than `width` comes back whole.
std::string padded(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

std::string display_text(const SetupField& f, const SetupValues& v) {
  switch (f.kind) {
    case K::latitude:
      return latitude_editor_text(split_degrees(v.init_latitude, v.init_longitude));
    case K::longitude:
      return longitude_editor_text(split_degrees(v.init_latitude, v.init_longitude));
    case K::int32:
      return print(f.format, static_cast<long>(v.*f.i32));
    case K::int16:
      return print(f.format, static_cast<int>(v.*f.i16));
    case K::hemisphere:
    case K::name:
      return print(f.format, (v.*f.text).c_str());
    case K::clock_date:
      return print("%02d/%02d/%02d", v.clock_month, v.clock_day, v.clock_year);
    case K::clock_time:
      return print("%02d:%02d:%02d", v.clock_hour, v.clock_minute, v.clock_second);
    case K::option:
      // An index outside its table gives an empty text, which the padding turns into blanks on the
      // screen.
      return std::string(setup_option_text(f.option, v.*f.index));
    case K::pdop_cutoff:
      // Stored in hundredths: 400 shows as 4.00.
      return print(f.format, (v.*f.i16) * 0.01);
    case K::local_offset:
      // Stored in quarter hours: -22 shows as -5.50.
      return print(f.format, (v.*f.i16) * 0.25);
  }
  return {};
}

// Digits after `prefix` ("oem", "raw") as sscanf's "%d" reads them; none counts as 0. Returns
// false for a number outside 0..99, whose name is not advanced.
bool next_number(const std::string& name, int& next) {
  // Both prefixes are three characters long, so the number starts at index 3.
  std::size_t i = 3;
  bool negative = false;
  if (i < name.size() && (name[i] == '-' || name[i] == '+')) negative = name[i++] == '-';
  long long n = 0;
  // Reading stops once the number has passed 1000, so a long run of digits cannot overflow; such a
  // number is refused below in any case.
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && n <= 1000; ++i) {
    n = n * 10 + (name[i] - '0');
  }
  if (negative && n > 0) return false;
  if (n > 99) return false;
  // 99 is still accepted and gives 100, so "oem99.log" becomes "oem100.log", and the next F8 is
  // then refused.
  next = static_cast<int>(n) + 1;
  return true;
}

// One name's step: false when the procedure stops at it.
bool advance_name(std::string& name, std::string_view prefix) {
  if (name.find('.') == std::string::npos) return false;
  // A name with another prefix is left alone but counts as success, so the raw log name still gets
  // its turn after it.
  if (name.compare(0, prefix.size(), prefix) != 0) return true;
  int next = 1;
  // With the dot right after the prefix there is no number to read, and `next` stays 1: "oem.log"
  // becomes "oem1.log".
  if (name.size() <= 3 || name[3] != '.') {
    if (!next_number(name, next)) return false;
  }
  // The name is built anew, so whatever followed the number is dropped: "oem7b.dat" becomes
  // "oem8.log". The longest result, with 100, has 10 characters and fits kLogNameMax.
  name = std::string(prefix) + std::to_string(next) + ".log";
  return true;
}

// Holds nothing but the context reference, so the values outlive the screen and a rebuilt one
// shows them unchanged.
class SetupScreen final : public Screen {
 public:
  explicit SetupScreen(Context& context) : context_(context) {}

  void build() override {
    open_screen_window(context_, 3);
    draw_setup_labels(context_);
    redraw();
  }
  void refresh() override { redraw(); }
  bool shows_traffic() const override { return true; }

  void key(std::uint16_t code) override {
    switch (code) {
      case key::kF2:
        run_setup_editor(context_);
        break;
      case key::kF3:
        save_setup_file(context_);
        break;
      case key::kF4:
        load_setup_file(context_);
        redraw();
        break;
      case key::kF8: {
        const bool changed = advance_log_names(context_.setup);
        // Blanks both name rows before the redraw; the other way round it would wipe the new
        // names.
        context_.windows.fill_area(19, 20, 2, static_cast<int>(kLogNameMax), kKeepAttr, ' ');
        redraw();
        // The logs hear of it only when a name really changed, and after the new names are in the
        // setup values.
        if (changed) context_.logs->names_changed();
        break;
      }
      default:
        break;
    }
  }

 private:
  void redraw() { draw_setup_values(context_, format_setup_values(context_)); }

  Context& context_;
};

}  // namespace

std::span<const std::string_view> setup_option_table(SetupOption option) {
  switch (option) {
    case O::store:
      return kStore;
    case O::position_format:
      return kPositionFormat;
    case O::nav_mode:
      return kNavMode;
    case O::datum:
      return kMapDatumNames;
    case O::velocity_format:
      return kVelocityFormat;
    case O::velocity_units:
      return kVelocityUnits;
    case O::on_off:
      break;
  }
  // The on_off case leaves the switch to reach this line, which also gives the function a result
  // for a value outside the enumeration.
  return kOnOff;
}

std::string_view setup_option_text(SetupOption option, unsigned index) {
  const std::span<const std::string_view> table = setup_option_table(option);
  return index < table.size() ? table[index] : std::string_view{};
}

// A negative index becomes a huge unsigned one, so at() throws std::out_of_range for it just as
// for 33 and above.
const SetupField& setup_field(int index) { return fields().at(static_cast<std::size_t>(index)); }
const SetupFieldPlace& setup_field_place(int index) { return setup_field(index).place; }

void draw_setup_labels(Context& context) {
  TextWindows& w = context.windows;
  w.put_text_centered(4, 1, 80, kKeepAttr, "DISK DEFAULTS");
  for (const SetupField& f : fields()) {
    w.put_text(f.place.label_row, f.place.label_col, context.attr(3), f.place.label);
  }
  // The four escapes are the arrow glyphs of the PC character set. The blank after \x1B also ends
  // that escape, which would otherwise take in any hex digit that followed.
  w.put_text_centered(22, 1, 80, context.attr(3),
                      "CHANGE FIELDS = \x18\x19\x1A\x1B   TOGGLES = PgUp/PgDn   ESC = End Edit");
}

SetupTexts format_setup_values(Context& context) {
  // Must come before the loop, because the date and time texts are made from the clock fields it
  // sets.
  capture_clock(context);
  SetupTexts texts;
  for (int i = 0; i < kSetupFieldCount; ++i) {
    texts[static_cast<std::size_t>(i)] = display_text(setup_field(i), context.setup);
  }
  return texts;
}

void draw_setup_values(Context& context, const SetupTexts& texts) {
  for (int i = 0; i < kSetupFieldCount; ++i) {
    const SetupFieldPlace& p = setup_field_place(i);
    context.windows.put_text(p.value_row, p.value_col, context.attr(3),
                             padded(texts[static_cast<std::size_t>(i)], p.area));
  }
}

bool advance_log_names(SetupValues& values) {
  const SetupValues before = values;
  // The data log name goes first, and its result decides whether the raw log name is tried:
  // "oem4.log" and "raw4.log" become 5 and 5, while "oem100.log" leaves both as they were.
  if (advance_name(values.data_log_name, "oem")) advance_name(values.raw_log_name, "raw");
  return values.data_log_name != before.data_log_name || values.raw_log_name != before.raw_log_name;
}

std::unique_ptr<Screen> make_setup_screen(Context& context) {
  return std::make_unique<SetupScreen>(context);
}

}  // namespace qx::datadisp
