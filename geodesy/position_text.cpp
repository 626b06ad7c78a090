/*
 * Turns angles into degree-and-minute texts and back. split_degrees moves the sign into the
 * hemisphere letters and cuts the magnitudes into whole units; the text functions pass those
 * fields to one formatter, and the parse functions share one scanner that puts the letter's sign
 * back on the number. Because the sign lives only in the letter, -0.5 degrees survives a degrees
 * field of 0.
 */
#include "position_text.h"

#include <cmath>
#include <cstdio>

#include "truncate.h"

namespace qx {
namespace {

struct Split {
  std::int16_t degrees, minutes, hundredths;
};

// Whole degrees, whole minutes of the fraction, whole hundredths of what is left: no rounding,
// hence never a carry into the next unit.
Split split(double value) {
  // 37.752 gives 37, then 0.752 x 60 = 45.12 gives 45, then 0.12 x 100 gives 12. A huge value has
  // no fraction left, so only its degrees saturate.
  const double whole = std::trunc(value);
  const double r = (value - whole) * 60.0;
  const double minutes = std::trunc(r);
  return Split{truncate_to_int16(whole), truncate_to_int16(minutes),
               truncate_to_int16((r - minutes) * 100.0)};
}

std::string format(const char* pattern, int degrees, int minutes, int hundredths, char hemisphere) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, degrees, minutes, hundredths, hemisphere);
  return text;
}

ParsedAngle parse(std::string_view text, const char* pattern, char negative) {
  const std::string copy(text);  // sscanf needs the terminating NUL
  int d = 0, m = 0, h = 0;
  char letter = 0;
  const int scanned = std::sscanf(copy.c_str(), pattern, &d, &m, &h, &letter);
  ParsedAngle angle;
  // Fields the scan did not reach are still 0 and add nothing: "3745" alone gives 37.75.
  angle.degrees = (d + m / 60.0) + h / 6000.0;
  if (letter == negative || letter == negative + ('a' - 'A')) angle.degrees = -angle.degrees;
  // Four conversions mean the letter was reached. For an empty text sscanf returns EOF, which
  // fails this test too.
  angle.complete = scanned == 4;
  return angle;
}

}  // namespace

// NaN fails both comparisons below, so it comes out as S or W with zero fields.
DegMinHund split_degrees(double latitude_deg, double longitude_deg) {
  DegMinHund out;
  out.lat_hemisphere = latitude_deg >= 0.0 ? 'N' : 'S';
  out.lon_hemisphere = longitude_deg >= 0.0 ? 'E' : 'W';
  const Split lat = split(std::fabs(latitude_deg));
  const Split lon = split(std::fabs(longitude_deg));
  out.lat_degrees = lat.degrees;
  out.lat_minutes = lat.minutes;
  out.lat_hundredths = lat.hundredths;
  out.lon_degrees = lon.degrees;
  out.lon_minutes = lon.minutes;
  out.lon_hundredths = lon.hundredths;
  return out;
}

std::string latitude_text(const DegMinHund& s) {
  return format("%02d%02d.%02d %c", s.lat_degrees, s.lat_minutes, s.lat_hundredths, s.lat_hemisphere);
}
std::string latitude_editor_text(const DegMinHund& s) {
  return format("%02d%02d.%02d %c ", s.lat_degrees, s.lat_minutes, s.lat_hundredths, s.lat_hemisphere);
}
std::string longitude_text(const DegMinHund& s) {
  return format("%03d%02d.%02d %c", s.lon_degrees, s.lon_minutes, s.lon_hundredths, s.lon_hemisphere);
}
std::string longitude_editor_text(const DegMinHund& s) {
  return format("%03d%02d.%02d %c ", s.lon_degrees, s.lon_minutes, s.lon_hundredths, s.lon_hemisphere);
}

ParsedAngle parse_latitude(std::string_view text) { return parse(text, "%02d%02d.%02d %c", 'S'); }
ParsedAngle parse_longitude(std::string_view text) { return parse(text, "%03d%02d.%02d %c", 'W'); }

}  // namespace qx
