// The setup editor (F2 on the setup screen): modal, field by field from the latitude until Esc.
// Enter moves on, the arrows jump within and between the three columns, PgUp/PgDn step the
// options, and a typed text is read as its field says. Texts that do not read leave the field
// as it was.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "context.h"
#include "ecef.h"
#include "field_edit.h"
#include "position_text.h"
#include "setup_fields.h"
#include "truncate.h"
#include "utm.h"

namespace qx::datadisp {

namespace {

using K = SetupFieldKind;

std::string_view skip_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) {
    s.remove_prefix(1);
  }
  return s;
}

// As sscanf's "%ld" reads a number (white space, a sign, digits), saturating at the limits.
std::optional<long long> scan_integer(std::string_view s) {
  s = skip_space(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (end == s.data()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    return s.front() == '-' ? std::numeric_limits<long long>::min()
                            : std::numeric_limits<long long>::max();
  }
  return value;
}

// As sscanf's "%lf" reads a number, without regard to the locale.
std::optional<double> scan_double(std::string_view s) {
  s = skip_space(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (end == s.data()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too large gives an infinity of its sign, too small a zero, as strtod gives them: small
    // when the exponent is negative or, without one, when no digit but 0 precedes the point.
    const std::string_view number(s.data(), static_cast<std::size_t>(end - s.data()));
    const std::size_t exponent = number.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos
                          ? number.find('-', exponent) != std::string_view::npos
                          : number.find_first_of("123456789") > number.find('.');
    const double magnitude = tiny ? 0.0 : HUGE_VAL;
    return s.front() == '-' ? -magnitude : magnitude;
  }
  return value;
}

template <typename Int>
Int saturate(long long value) {
  if (value < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
  if (value > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// The first word of a text, as sscanf's "%s" reads it; none when it holds only blanks.
std::optional<std::string> scan_word(std::string_view s) {
  s = skip_space(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && !(s[n] >= '\t' && s[n] <= '\r')) ++n;
  if (n == 0) return std::nullopt;
  return std::string(s.substr(0, std::min(n, kLogNameMax)));
}

// A typed text read into its field; texts that do not read leave it unchanged. Latitudes and
// longitudes beyond +-90 and +-180 degrees are refused the same way.
void apply_entry(const SetupField& f, const std::string& text, SetupValues& v) {
  switch (f.kind) {
    case K::latitude: {
      const ParsedAngle angle = parse_latitude(text);
      if (angle.complete && std::fabs(angle.degrees) <= 90.0) v.init_latitude = angle.degrees;
      break;
    }
    case K::longitude: {
      const ParsedAngle angle = parse_longitude(text);
      if (angle.complete && std::fabs(angle.degrees) <= 180.0) {
        v.init_longitude = angle.degrees;
        recompute_position_forms(v);
      }
      break;
    }
    case K::int32:
      if (const auto n = scan_integer(text)) v.*f.i32 = saturate<std::int32_t>(*n);
      break;
    case K::int16:
      if (const auto n = scan_integer(text)) v.*f.i16 = saturate<std::int16_t>(*n);
      break;
    case K::pdop_cutoff:
      if (const auto x = scan_double(text)) v.*f.i16 = truncate_to_int16(*x / 0.01);
      break;
    case K::local_offset:
      if (const auto x = scan_double(text)) v.*f.i16 = truncate_to_int16(*x / 0.25);
      break;
    case K::hemisphere: {
      const char c = text.empty() ? '\0' : text[0];
      std::string& hemisphere = v.*f.text;
      hemisphere.clear();
      if (c == 'n' || c == 'N') hemisphere.push_back('N');
      if (c == 's' || c == 'S') hemisphere.push_back('S');
      break;
    }
    case K::name:
      if (auto word = scan_word(text)) v.*f.text = std::move(*word);
      break;
    case K::clock_date:
    case K::clock_time:  // accepted; the next redraw takes the clock again
    case K::option:
      break;
  }
}

int wrap(int index) { return (index % kSetupFieldCount + kSetupFieldCount) % kSetupFieldCount; }

// The field after an arrow or page key (or the same field).
int moved(int index, std::uint8_t scan, const SetupField& f) {
  switch (scan) {
    case key::kUp >> 8:
      return wrap(index - 1);
    case key::kDown >> 8:
      return wrap(index + 1);
    case key::kRight >> 8:
      return f.place.column == 2 ? index - 20 : index + 10;
    case key::kLeft >> 8:
      return f.place.column == 0 ? index + 20 : index - 10;
    case key::kPgUp >> 8:
    case key::kPgDn >> 8:
      return f.kind == K::option ? index : wrap(index + 1);
    default:
      return index;  // Tab and every other key
  }
}

// PgUp: the next option, PgDn the previous, with wrap; an index outside its table goes to 0.
void toggle(Context& context, const SetupField& f, bool up) {
  std::uint16_t& value = context.setup.*f.index;
  const auto count = static_cast<unsigned>(setup_option_table(f.option).size());
  if (value >= count) {
    value = 0;
  } else {
    value = static_cast<std::uint16_t>(up ? (value + 1) % count : (value + count - 1) % count);
  }
  std::string text(setup_option_text(f.option, value));
  text.resize(static_cast<std::size_t>(f.place.area), ' ');
  context.windows.put_text(f.place.value_row, f.place.value_col, context.attr(3), text);
}

}  // namespace

void recompute_position_forms(SetupValues& v) {
  const EcefPosition ecef =
      geodetic_to_ecef(v.init_latitude, v.init_longitude, static_cast<double>(v.init_altitude));
  v.init_ecef_x = truncate_to_int32(ecef.x);
  v.init_ecef_y = truncate_to_int32(ecef.y);
  v.init_ecef_z = truncate_to_int32(ecef.z);
  const UtmPosition utm = utm_from_geodetic(v.init_latitude, v.init_longitude);
  v.init_northing = utm.northing;
  v.init_easting = utm.easting;
  v.init_zone = utm.zone;
  v.init_hemisphere = std::string(1, utm.hemisphere);
}

void run_setup_editor(Context& context) {
  TextWindows& w = context.windows;
  int index = 0;
  for (;;) {
    draw_setup_values(context, format_setup_values(context));
    const SetupField& f = setup_field(index);
    const int width = setup_entry_width(f);
    w.goto_cell(f.place.value_row, f.place.value_col);
    w.set_cursor();
    w.cursor_visible(true);
    const FieldEntry entry = field_edit(w, f.place.value_row, width);
    if (entry.escaped()) {
      // The field shows its value again in place of what was typed.
      w.fill_area(f.place.value_row, f.place.value_col, 1, width - 1, kKeepAttr, ' ');
      draw_setup_values(context, format_setup_values(context));
      w.cursor_visible(false);
      return;
    }
    if (entry.kind == FieldEntry::Kind::key) {
      const bool page = entry.scan == (key::kPgUp >> 8) || entry.scan == (key::kPgDn >> 8);
      if (page && f.kind == K::option) toggle(context, f, entry.scan == (key::kPgUp >> 8));
      index = moved(index, entry.scan, f);
    } else if (entry.text.empty()) {
      if (f.kind == K::longitude) recompute_position_forms(context.setup);
      index = wrap(index + 1);
    } else if (f.kind != K::option) {
      apply_entry(f, entry.text, context.setup);
      // The area the entry echoed in (at least the value area) is blanked.
      w.fill_area(f.place.value_row, f.place.value_col, 1, std::max(width - 1, f.place.area),
                  kKeepAttr, ' ');
      index = wrap(index + 1);
    }
  }
}

}  // namespace qx::datadisp
