// SetupValues: the monitor's own copy of the initial position, the setup values it sends to the
// receiver and the names of its two logs; kept in "setup.dat". Plain data: the file, the
// screen and the editor live in their own files.
#pragma once

#include <cstdint>
#include <string>

namespace qx::datadisp {

inline constexpr std::size_t kLogNameMax = 14;

struct SetupValues {
  double init_latitude = 0.0;   // degrees, north positive
  double init_longitude = 0.0;  // degrees, east positive
  std::int32_t init_ecef_x = 0, init_ecef_y = 0, init_ecef_z = 0;  // metres
  std::int32_t init_northing = 0;
  std::string init_hemisphere;  // "N", "S" or empty
  std::int32_t init_easting = 0;
  std::int32_t init_altitude = 0;  // metres or feet as the operator means it
  std::int16_t init_zone = 0;
  std::int16_t rate_81 = 0, rate_82 = 0, rate_83 = 0, rate_84 = 0;  // seconds
  std::int16_t pdop_cutoff = 0;  // hundredths (4.00 is 400)
  std::int16_t mask_angle = 0;   // degrees
  std::uint16_t setup_store = 0;  // 0 NVRAM, 1 RAM
  std::int16_t min_signal = 0;
  std::int16_t velocity_averaging = 0;
  std::uint16_t position_format = 0;  // 0..3
  std::uint16_t map_datum = 0;        // 0..7
  std::uint16_t velocity_format = 0;  // 0..1
  std::uint16_t velocity_units = 0;   // 0..4
  std::uint16_t magnetic_heading = 0;
  std::uint16_t nav_mode = 0;  // 0..2
  std::int16_t local_offset = 0;  // quarter hours (-22 is -5.50 hours)
  std::uint16_t local_time = 0;
  std::uint16_t dead_reckoning = 0;
  std::uint16_t force_altitude = 0;
  // Date and time last taken by capture_clock (month 1..12, year from 1900); not saved.
  std::int16_t clock_hour = 0, clock_minute = 0, clock_second = 0;
  std::int16_t clock_day = 0, clock_month = 0, clock_year = 0;
  std::string raw_log_name;   // at most kLogNameMax characters
  std::string data_log_name;

  friend bool operator==(const SetupValues&, const SetupValues&) = default;
};

}  // namespace qx::datadisp
