// UTC and GPS time: UTC as milliseconds since 1970-01-01T00:00:00Z on the POSIX scale (every day
// 86 400 s, leap seconds not counted), its calendar fields, the leap-second table, GPS week and
// time of week to and from UTC, the 1024-week rollover of the receiver's week count, and ISO 8601
// texts. Pure: no clock is read, nothing is printed.
//
// Edge cases:
// - A leap second. The POSIX count cannot name 23:59:60: unix_ms_from_fields takes second 60 as
//   the first second of the next minute, and unix_ms_from_gps gives the inserted second the
//   count of 23:59:59 again. The field forms know it: utc_fields_from_gps gives second 60 during
//   the inserted second, and gps_time_from_utc_fields takes second 60 as the second before the
//   step.
// - The table. GPS - UTC is 0 before 1981-07-01 and steps by one second at the start of each
//   listed month; the table is complete up to kLeapSecondsKnownUntil. A time after that date
//   takes the last step's count, which may be wrong if a later leap second was announced.
// - The rollover. The receiver counts GPS weeks modulo 1024 (19.6 years), so its dates repeat:
//   a date before the bound that the caller knows to be in the past (a build date, the newest
//   file) is moved forward by whole 1024-week steps until it is not before the bound. No bound
//   is assumed here.
// - Years. Calendar fields hold years 0..9999 for the ISO 8601 texts (four digits); the other
//   functions take any instant whose year fits an int.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "civil_date.h"

namespace qx {

inline constexpr std::int64_t kMsPerDay = 86'400'000;
inline constexpr std::int64_t kMsPerWeek = 604'800'000;
inline constexpr std::int64_t kGpsEpochUnixMs = 315'964'800'000;  // 1980-01-06T00:00:00Z
inline constexpr std::int64_t kWeekRolloverWeeks = 1024;
inline constexpr std::int64_t kWeekRolloverMs = kWeekRolloverWeeks * kMsPerWeek;

// The leap-second table was last checked against IERS Bulletin C 70 (July 2025; the constant
// is the bulletin's month), which announced no leap second at the end of December 2025: the
// table holds for UTC before kLeapSecondsKnownUntil, the next date a step could take effect.
inline constexpr CivilDate kLeapSecondsCheckedOn{2025, 7, 1};
inline constexpr CivilDate kLeapSecondsKnownUntil{2026, 7, 1};

struct UtcFields {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;  // 0..23, 0..59, 0..60 (60: a leap second)
  int millisecond = 0;                   // 0..999
};

struct GpsTime {
  std::int64_t week = 0;           // full GPS week number (no 1024 roll-over)
  std::int64_t tow_ms = 0;         // milliseconds of the week, 0 .. 604799999
  double seconds_since_epoch = 0;  // week * 604800 + tow: the propagator's time scale
};

// Calendar fields of a POSIX instant (second 0..59), and back (second 60 counts as the next
// minute's first; fields out of range are carried arithmetically, unchecked).
UtcFields utc_fields(std::int64_t unix_ms);
std::int64_t unix_ms_from_fields(const UtcFields& fields);

// GPS - UTC in whole seconds in force at that UTC instant: 0 before July 1981, 16 from July
// 2012, 18 from 2017 on.
int leap_seconds_at(std::int64_t unix_ms);

// GPS time of a UTC instant; the fields form also takes 23:59:60.
GpsTime gps_time_from_utc(std::int64_t unix_ms);
GpsTime gps_time_from_utc_fields(const UtcFields& fields);

// UTC of a GPS week (full count, not modulo 1024) and time of week in ms (0..604799999; values
// outside are carried into the week). The fields form gives second 60 in an inserted second.
std::int64_t unix_ms_from_gps(std::int64_t week, std::int64_t tow_ms);
UtcFields utc_fields_from_gps(std::int64_t week, std::int64_t tow_ms);

// The 1024-week rollover: `unix_ms` if it is at or after `not_before_unix_ms`, else moved
// forward by the fewest whole 1024-week steps (7168 days) that bring it to or past the bound.
std::int64_t after_week_rollover(std::int64_t unix_ms, std::int64_t not_before_unix_ms);
// The same for a calendar date: the smallest date + k * 7168 days (k >= 0) not before the bound.
CivilDate after_week_rollover(const CivilDate& date, const CivilDate& not_before);

// "YYYY-MM-DDTHH:MM:SS[.fff](Z|+00:00)" or without a zone (taken as UTC); ' ' or 't' may stand
// for the T. Any other zone, a malformed text or an impossible date (second 60 included) gives
// nullopt. Fraction digits after the third are ignored.
std::optional<std::int64_t> parse_iso8601_utc(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ", whole seconds (milliseconds dropped).
std::string format_iso8601_utc(std::int64_t unix_ms);

}  // namespace qx
