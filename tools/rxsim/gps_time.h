// Simulated time: UTC as milliseconds since 1970-01-01 (POSIX scale, no leap seconds), its
// calendar form, and GPS time (week, time of week) from UTC plus the leap seconds in force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::rxsim {

struct UtcFields {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

struct GpsTime {
  std::int64_t week = 0;           // full GPS week number (no 1024 roll-over)
  std::int64_t tow_ms = 0;         // milliseconds of the week, 0 .. 604799999
  double seconds_since_epoch = 0;  // week * 604800 + tow: the propagator's time scale
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(int year, int month, int day);
UtcFields utc_fields(std::int64_t unix_ms);
std::int64_t unix_ms_from_fields(const UtcFields& fields);

// GPS - UTC in whole seconds at that UTC instant: 0 before July 1981, 16 from July 2012,
// 18 from 2017 on.
int leap_seconds_at(std::int64_t unix_ms);
GpsTime gps_time_from_utc(std::int64_t unix_ms);

// "YYYY-MM-DDTHH:MM:SS[.fff](Z|+00:00)" or without a zone (taken as UTC). Any other zone,
// a malformed text or an impossible date gives nullopt.
std::optional<std::int64_t> parse_iso8601_utc(std::string_view text);
std::string format_iso8601_utc(std::int64_t unix_ms);

}  // namespace qx::rxsim
