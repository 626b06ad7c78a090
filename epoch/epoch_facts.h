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
//   (month 13, 31 April, hour 24 ...) gives none either. The UTC time of day is known on its own
//   wherever UTC is, and also with a year of 0 when the time fields are in range.
// - Fix: epoch_fix (receiver_epoch.h), the 81's own flags. An epoch whose 81 the pairing check
//   rejects (epoch_pairing.h) is given without a fix: no position, altitude or velocity; its
//   time, DOPs and satellites stay.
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

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0..60 (a leap second)
};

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
  std::optional<TimeOfDay> utc_time_of_day;  // with utc, and without a date (82 year 0)
  bool mispaired = false;  // the pairing check took the 81 for another second than the 82's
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

// The facts of an epoch the pairing check rejected: `facts` without its fix, marked mispaired.
void drop_fix(EpochFacts& facts);

// The facts with the position, altitude and velocity the 81 holds by the rules above whether or
// not it is a fix (a receiver without a fix may still report where it thinks it is); the fix
// kind stays the epoch's own.
EpochFacts held_facts(const Epoch& epoch);

// The UTC time of an 82's fields: local time is shifted by -offset_min across midnight, month
// and year ends. None when the fields are not a real date and time.
std::optional<UtcFields> utc_from_fields(int year, int month, int day, int hour, int minute,
                                       int second, int offset_min);

}  // namespace qx
