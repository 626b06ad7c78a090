// One pass over a raw log: its digest and size, the figures of its summary (times, epochs, fix
// shares, gaps, damage, frames by type) and, when asked, the rows of its archive (a point per
// epoch with a position, a line per run of the track). The frames come from the shared frame
// walk, the epochs and their checked facts (the fix from the epoch's own 81, the 81/82 pairing
// check) from the epoch library, the runs from the track's rules, so every figure agrees with
// the other programs' outputs of the same log.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "epoch_facts.h"
#include "gps_time.h"
#include "receiver_epoch.h"

namespace qx::rawarch {

using UtcTime = UtcFields;

struct LogFigures {
  std::uint64_t bytes = 0;
  std::optional<UtcTime> first_utc;  // of the first and the last epoch that has one
  std::optional<UtcTime> last_utc;
  std::uint64_t epochs = 0;
  std::uint64_t fixed = 0;           // epochs with a 2D or 3D fix
  std::uint64_t dead_reckoning = 0;  // epochs with a dead-reckoned fix
  std::uint64_t gaps = 0;            // steps between new fixes that the gap rule calls gaps
  std::int64_t longest_gap_ms = 0;   // the longest of them
  std::uint64_t damaged_bytes = 0;   // bytes outside the valid frames
  std::uint64_t bad_checksum = 0;    // frames with a wrong checksum or line feed
  std::uint64_t bad_length = 0;      // headers with a length no output message has
  bool cut_end = false;              // the log ends inside a frame
  // Valid frames of types 81 .. 86, then of any other type.
  std::array<std::uint64_t, 7> frames{};

  // Adds another log's figures: sums, the earliest first and latest last time, the longest gap
  // (cut_end stays: a total counts its cut logs itself).
  void add(const LogFigures& other);
};

// Seconds since 1970 of a UTC time.
std::int64_t utc_seconds(const UtcTime& t);

// One point of the `epochs` layer.
struct EpochRow {
  double latitude_deg = 0.0;
  double longitude_deg = 0.0;
  std::optional<UtcTime> utc;
  FixKind fix = FixKind::none;
  std::uint8_t fix_sats = 0;
  std::uint8_t tracked = 0;
  std::uint16_t pdop = 0;  // hundredths, as on the wire
  std::uint16_t hdop = 0;
  std::uint16_t vdop = 0;
  std::optional<double> height_m;    // above the WGS-84 ellipsoid
  std::optional<double> speed_ms;
  std::optional<double> course_deg;  // true; none when the receiver gives a magnetic heading
  std::uint16_t error_estimate = 0;  // the receiver's own figure, as on the wire
};

// One line of the `tracks` layer: a run of two points or more.
struct TrackRow {
  std::vector<std::array<double, 2>> points;  // longitude, latitude
  std::optional<UtcTime> first_utc;
  std::optional<UtcTime> last_utc;
};

struct LogScan {
  LogFigures figures;
  std::string sha256;  // of the whole file, lower-case hexadecimal (with the rows)
  std::vector<EpochRow> epochs;
  std::vector<TrackRow> tracks;
  bool read_failed = false;
};

// Reads `log` from its current position to its end. The rows and the digest (which only an
// archive needs) are made only with `rows`. With `week_floor_ms` (--week-floor) a date before it
// is a week rollover of the receiver's count, moved forward by whole 1024-week steps.
LogScan scan_log(std::FILE* log, bool rows, std::optional<std::int64_t> week_floor_ms = std::nullopt);

}  // namespace qx::rawarch
