// The CONTROLS menu: seven commands to the receiver, three of them with an entry box. The
// values the other four send come from the setup values; nothing typed is range-checked (the
// low byte, or the low 16 bits of an altitude, goes out). Esc anywhere sends nothing, and so
// does a field left by a function or cursor key, or ended with Enter but holding no number.
#include "control_menu.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "clock_capture.h"
#include "context.h"
#include "field_edit.h"
#include "port_io.h"

namespace qx::datadisp {

namespace {

constexpr std::array<std::string_view, 7> kItems = {
    "  1 - MESSAGE REQUEST ", "  2 - INITALIZE POS ", "  3 - INITALIZE TIME ",
    "  4 - SEND ALTITUDE ",   "  5 - SEND SETUP ",    "  6 - RESTART ",
    "  7 - COLD START ",
};

constexpr int kMenuTop = 8;
constexpr int kMenuLeft = 29;

struct BoxField {
  std::string_view prompt;
  int col;
  int width;
};

constexpr BoxField kTypeField{"TYPE =", 41, 3};
constexpr BoxField kSubTypeField{"SUB-TYPE =", 44, 3};
constexpr BoxField kAltitudeField{"ALT =", 41, 6};
constexpr BoxField kUnitField{"Mm OR Ff =", 44, 2};
constexpr BoxField kRestartField{"SUB-TYPE = ", 43, 3};

// The selection loop inside the open menu window: the digits pick at once (8 and 9 have no
// item), Enter picks the current item, Esc gives 27; space and Down step on, Up back, with wrap.
int menu_pick(Context& context, int top, int left, int count) {
  TextWindows& w = context.windows;
  int current = 0;
  const auto draw = [&](int entry) {
    w.put_text(top + 1 + current, left + 1, context.attr(entry),
               kItems[static_cast<std::size_t>(current)]);
  };
  draw(5);
  for (;;) {
    const std::uint16_t code = w.key_read();
    draw(2);
    const auto ch = static_cast<std::uint8_t>(code & 0xFF);
    if (ch >= '1' && ch <= '9') return ch - '1';
    if (ch == 0x0D) return current;
    if (ch == 0x1B) return kMenuEscape;
    if (ch == ' ' || (ch == 0 && code == key::kDown)) current = (current + 1) % count;
    if (ch == 0 && code == key::kUp) current = (current + count - 1) % count;
    draw(5);
  }
}

// One field of an entry box in a window of its own, closed again after it: the text typed, or
// nothing when the field was left with Esc or a key without a character.
std::optional<std::string> ask_field(Context& context, const BoxField& field) {
  TextWindows& w = context.windows;
  w.window_open(14, 30, 3, 20, context.attr(2), context.attr(2), 2, 0);
  w.put_text(15, 32, context.attr(2), field.prompt);
  w.goto_cell(15, field.col);
  w.set_cursor();
  w.cursor_visible(true);
  FieldEntry entry = field_edit(w, 15, field.width);
  w.cursor_visible(false);
  w.window_close();
  if (!entry.is_text()) return std::nullopt;
  return std::move(entry.text);
}

std::string_view skip_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) {
    s.remove_prefix(1);
  }
  return s;
}

int digit_value(char c, unsigned base) {
  unsigned v = 99;
  if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
  return v < base ? static_cast<int>(v) : -1;
}

// A number as sscanf's "%x" (base 16, an optional 0x) or "%d" (base 10) reads it, kept modulo
// 2^32: only its low bits are sent. Nothing when no digit follows the blanks and the sign.
std::optional<std::uint32_t> scan_number(std::string_view s, unsigned base) {
  s = skip_space(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (base == 16 && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      s.size() > 2 && digit_value(s[2], 16) >= 0) {
    s.remove_prefix(2);
  }
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; digits < s.size() && digit_value(s[digits], base) >= 0; ++digits) {
    value = value * base + static_cast<std::uint32_t>(digit_value(s[digits], base));
  }
  if (digits == 0) return std::nullopt;
  return negative ? 0U - value : value;
}

// A field read as a number; nothing when it was left or holds no digit.
std::optional<std::uint32_t> ask_number(Context& context, const BoxField& field, unsigned base) {
  const auto text = ask_field(context, field);
  return text ? scan_number(*text, base) : std::nullopt;
}

std::uint8_t low_byte(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFFU); }
std::uint8_t low_byte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The menu's commands show on the traffic indicator only while the setup screen or the setup
// copies screen is shown (on the configure data log screen the slots are the receiver's).
void show_sent(Context& context, const CommandFrame& frame) {
  if (context.screen_index == 3 || context.screen_index == 4) {
    context.traffic->traffic_indicator_show(frame.span(), TrafficDirection::sent);
  }
}

void reset_on_error(Context& context) {
  if (context.port.last_error() != 0) port_reset(context.port, context.reader);
}

// Sent without looking at the driver's error (only PositionInit and the menu's MessageRequest
// reset the port after a failed write).
void send_and_show(Context& context, CommandFrame& frame) {
  send_command(context.port, frame);
  show_sent(context, frame);
}

void message_request_box(Context& context) {
  const auto type = ask_number(context, kTypeField, 16);
  if (!type) return;
  const auto sub_type = ask_number(context, kSubTypeField, 16);
  if (!sub_type) return;
  CommandFrame frame = message_request(low_byte(*type), low_byte(*sub_type));
  send_command(context.port, frame);
  reset_on_error(context);
  show_sent(context, frame);
}

void altitude_box(Context& context) {
  const auto altitude = ask_number(context, kAltitudeField, 10);
  if (!altitude) return;
  const auto unit_text = ask_field(context, kUnitField);
  if (!unit_text) return;
  // Enter alone gives no letter, which is metres.
  const char letter = unit_text->empty() ? '\0' : unit_text->front();
  CommandFrame frame = altitude_command(altitude_unit_from_letter(letter),
                                        static_cast<std::int16_t>(*altitude & 0xFFFFU));
  send_and_show(context, frame);
}

void restart_box(Context& context) {
  const auto memory = ask_number(context, kRestartField, 16);
  if (!memory) return;
  CommandFrame frame = restart_command(low_byte(*memory));
  send_and_show(context, frame);
}

void send_position(Context& context) {
  const SetupValues& v = context.setup;
  CommandFrame frame;
  switch (v.position_format) {
    case 0:
    case 1:
      frame = position_init_geodetic(low_byte(v.position_format),
                                     degrees_to_wire_truncated(v.init_latitude),
                                     degrees_to_wire_truncated(v.init_longitude), v.init_altitude);
      break;
    case 2:
      frame = position_init_ecef(v.init_ecef_x, v.init_ecef_y, v.init_ecef_z);
      break;
    case 3:
      frame = position_init_utm(static_cast<std::uint32_t>(v.init_northing),
                                static_cast<std::uint32_t>(v.init_easting),
                                static_cast<std::int16_t>(v.init_altitude & 0xFFFF),
                                low_byte(v.init_zone),
                                hemisphere_byte(v.init_hemisphere.empty() ? '\0'
                                                                          : v.init_hemisphere[0]));
      break;
    default:
      return;  // a format outside the table (a damaged "setup.dat") has no layout to send
  }
  send_and_show(context, frame);
  reset_on_error(context);
}

void send_time(Context& context) {
  // The clock is taken now, so the receiver never gets a stale or an unset time.
  capture_clock(context);
  const SetupValues& v = context.setup;
  CommandFrame frame = time_init(static_cast<std::uint16_t>(v.clock_year + 1900),
                                 low_byte(v.clock_month), low_byte(v.clock_day),
                                 low_byte(v.clock_hour), low_byte(v.clock_minute),
                                 low_byte(v.clock_second));
  send_and_show(context, frame);
}

void send_setup(Context& context) {
  const SetupValues& v = context.setup;
  SetupCommandFields f;
  f.setup_store = low_byte(v.setup_store);
  f.rate_81 = low_byte(v.rate_81);
  f.rate_82 = low_byte(v.rate_82);
  f.rate_83 = low_byte(v.rate_83);
  f.rate_84 = low_byte(v.rate_84);
  f.pdop_cutoff = static_cast<std::uint16_t>(v.pdop_cutoff);
  f.mask_angle = low_byte(v.mask_angle);
  f.min_signal = low_byte(v.min_signal);
  f.velocity_averaging = low_byte(v.velocity_averaging);
  f.local_offset = static_cast<std::int8_t>(low_byte(v.local_offset));
  f.position_format = low_byte(v.position_format);
  f.map_datum = low_byte(v.map_datum);
  f.velocity_format = low_byte(v.velocity_format);
  f.velocity_units = low_byte(v.velocity_units);
  f.nav_mode = low_byte(v.nav_mode);
  // Each switch is one bit: a damaged value cannot spill into its neighbours' bits.
  f.flags = setup_flags_byte(v.magnetic_heading & 1U, v.local_time & 1U, v.dead_reckoning & 1U,
                             v.force_altitude & 1U);
  CommandFrame frame = setup_command(f);
  send_and_show(context, frame);
}

}  // namespace

int controls_menu(Context& context) {
  TextWindows& w = context.windows;
  w.window_options(0x80);
  w.window_open(kMenuTop, kMenuLeft, 9, 25, context.attr(2), context.attr(8), 2, 0);
  w.window_title(4, 11, context.attr(8), " CONTROLS ");
  w.window_title(5, 11, context.attr(8), " ESC To Abort ");
  w.cursor_visible(false);
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    w.put_text(kMenuTop + 1 + static_cast<int>(i), kMenuLeft + 1, context.attr(2), kItems[i]);
  }
  const int pick = menu_pick(context, kMenuTop, kMenuLeft, static_cast<int>(kItems.size()));
  w.window_close();
  return pick;
}

void control_dispatch(Context& context, int index) {
  switch (index) {
    case 0:
      message_request_box(context);
      break;
    case 1:
      send_position(context);
      break;
    case 2:
      send_time(context);
      break;
    case 3:
      altitude_box(context);
      break;
    case 4:
      send_setup(context);
      break;
    case 5:
      restart_box(context);
      break;
    case 6:
      send_position(context);
      send_time(context);
      send_setup(context);
      break;
    default:
      break;  // 7 and 8: no item
  }
}

}  // namespace qx::datadisp
