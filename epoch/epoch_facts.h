// What one epoch says in the terms of the export formats: the fix kind, the position as latitude,
// longitude and altitude whatever the receiver's position format, the UTC time and date, speed
// and course. One rule per value, so NMEA and GPX (and the bridge and the plots) agree:
//
// - Position and velocity: only with a fix (epoch_fix is not none) and with bit 7 of the 81's
//   format byte clear (the receiver's mark that they are not to be shown). Latitude/longitude
//   formats as sent (out of range: no position); ECEF through ecef_to_geodetic; UTM through
//   geodetic_from_utm (a zone outside 1..60: no position).
// - Altitude: the receiver's height above the WGS-84 ellipsoid (the host's own conversions take
//   it so, and ECEF has no other), in metres (feet converted). Absent where the main screen keeps
//   its previous text: 99999 or more in the latitude/longitude formats, 32000 or more in UTM.
// - UTC: from the 82 when it carries UTC; when it carries local time, the 82 minus the local
//   offset of a known 85; otherwise none. A year of 0 (no date known) or a field out of range
//   (month 13, 31 April, hour 24 ...) gives none either.
// - Speed: the speed-and-heading format's speed, or the horizontal part of north/east/down, in
//   the 81's units (a units index above 4: no speed). Course: the heading of that format (true or
//   magnetic as the setup record says, true before any 85; 360 degrees or more: none), or the
//   direction of north/east (true; none at speed 0).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gps_time.h"
#include "receiver_epoch.h"

namespace qx {

struct Position {
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
};

struct Velocity {
  double knots = 0.0;
  double kmh = 0.0;
  std::optional<double> course_deg;  // 0 <= course < 360
  bool course_magnetic = false;
};

struct EpochFacts {
  EpochFix fix;
  std::optional<Position> position;
  std::optional<double> altitude_m;
  std::optional<Velocity> velocity;
  std::optional<UtcFields> utc;  // millisecond 0; second 60 on a leap second
  std::optional<int> local_offset_min;  // local time = UTC + offset, from a known 85
  std::optional<std::uint8_t> nav_mode;  // 0 automatic, 1 2D, 2 3D, from a known 85
  int fix_sats = 0;                      // satellites in the fix, at most the ten PRNs held
  // DOPs in hundredths, as on the wire.
  unsigned pdop = 0;
  unsigned hdop = 0;
  unsigned vdop = 0;
};

EpochFacts epoch_facts(const Epoch& epoch);

// The UTC time of the epoch's latest 82, by the rule of EpochFacts::utc (so for a stream of
// frames fed to an Epoch, the UTC of the 82 just added).
std::optional<UtcFields> epoch_utc(const Epoch& epoch);

// The UTC time of an 82's fields: local time is shifted by -offset_min across midnight, month
// and year ends. None when the fields are not a real date and time.
std::optional<UtcFields> utc_from_fields(int year, int month, int day, int hour, int minute,
                                       int second, int offset_min);

}  // namespace qx
