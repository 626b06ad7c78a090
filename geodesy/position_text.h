// Latitude and longitude as degrees, minutes and hundredths of a minute with a hemisphere
// letter ("DDMM.HH N/S", "DDDMM.HH E/W"): the split, the texts and their parsing. Every step of
// the split truncates, so 12.35 (whose double lies just below) shows as 1220.99 N.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

struct DegMinHund {
  char lat_hemisphere = 'N';  // 'N' if latitude >= 0.0, else 'S'
  char lon_hemisphere = 'E';  // 'E' if longitude >= 0.0, else 'W'
  std::int16_t lat_degrees = 0, lat_minutes = 0, lat_hundredths = 0;
  std::int16_t lon_degrees = 0, lon_minutes = 0, lon_hundredths = 0;
};

// Latitude -90..90, longitude -180..180 in degrees (values beyond +-32767 saturate).
DegMinHund split_degrees(double latitude_deg, double longitude_deg);

// "%02d%02d.%02d %c", e.g. "3745.12 N"; the editor's copy adds one trailing blank.
std::string latitude_text(const DegMinHund& split);
std::string latitude_editor_text(const DegMinHund& split);
// "%03d%02d.%02d %c", e.g. "12230.00 W"; the editor's copy adds one trailing blank.
std::string longitude_text(const DegMinHund& split);
std::string longitude_editor_text(const DegMinHund& split);

struct ParsedAngle {
  double degrees = 0.0;   // (D + M / 60.0) + H / 6000.0, negative for S/s (or W/w)
  bool complete = false;  // degrees, minutes, hundredths and a letter were all scanned
};

// Scans a latitude text with "%02d%02d.%02d %c" as C's sscanf does: at most two digits each
// ("3745.1 N" reads hundredths 1), white space before the letter optional. Numbers are not
// range-checked; a letter other than S/s leaves the value positive. When `complete` is false
// the caller keeps its old value (`degrees` then holds whatever was scanned, possibly 0).
ParsedAngle parse_latitude(std::string_view text);
// The same for longitude with "%03d%02d.%02d %c" and W/w.
ParsedAngle parse_longitude(std::string_view text);

}  // namespace qx
