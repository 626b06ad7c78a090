/*
 * Checks the conversions between UTC text, Unix milliseconds, calendar fields and GPS week and
 * time of week. Expected values are fixed numbers that sit on the edges where such code goes
 * wrong: the second before and after a leap second, the week rollover, leap days and times before
 * 1970. Most tests get their input through parse_iso8601_utc, so a parser fault shows up in them
 * too.
 */
#include "gps_time.h"

#include <gtest/gtest.h>

namespace qx::rxsim {
namespace {

TEST(RxsimGpsTime, LeapSecondsFollowTheTable) {
  struct Row {
    const char* time;
    int leap;
  } rows[] = {
      {"1980-01-06T00:00:00Z", 0},  {"1981-06-30T23:59:59Z", 0}, {"1981-07-01T00:00:00Z", 1},
      {"2012-06-30T23:59:59Z", 15}, {"2012-07-01T00:00:00Z", 16}, {"2012-09-20T00:00:00Z", 16},
      {"2016-12-31T23:59:59Z", 17}, {"2017-01-01T00:00:00Z", 18}, {"2026-03-01T12:00:00Z", 18},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    // The parsed optional is dereferenced unchecked, so each row must hold a text that parses.
    EXPECT_EQ(leap_seconds_at(*parse_iso8601_utc(row.time)), row.leap);
  }
}

TEST(RxsimGpsTime, WeekAndTimeOfWeekIncludeTheLeapSeconds) {
  GpsTime t = gps_time_from_utc(*parse_iso8601_utc("1980-01-06T00:00:00Z"));
  EXPECT_EQ(t.week, 0);
  EXPECT_EQ(t.tow_ms, 0);
  t = gps_time_from_utc(*parse_iso8601_utc("2026-03-01T12:00:00Z"));
  EXPECT_EQ(t.week, 2408);
  EXPECT_EQ(t.tow_ms, 43218000);  // Sunday 12:00:00 UTC + 18 s
  EXPECT_DOUBLE_EQ(t.seconds_since_epoch, 2408 * 604800.0 + 43218.0);
  t = gps_time_from_utc(*parse_iso8601_utc("2012-09-20T00:00:00Z"));
  EXPECT_EQ(t.week, 1706);
  // A Thursday: four days are 345600 s, and the 16 leap seconds of that date make 345616 s.
  EXPECT_EQ(t.tow_ms, 345616000);
  // The week turns over at Saturday/Sunday midnight GPS time, 18 s before UTC midnight.
  t = gps_time_from_utc(*parse_iso8601_utc("2026-02-28T23:59:42Z"));
  EXPECT_EQ(t.week, 2408);
  EXPECT_EQ(t.tow_ms, 0);
}

TEST(RxsimGpsTime, CalendarRoundTrip) {
  // The last two values are the final millisecond of 2099 and one day before the Unix epoch, where
  // division has to round down rather than toward zero.
  for (std::int64_t ms : {0LL, 951782400000LL /* 2000-02-29 */, 4102444799999LL, -86400000LL}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(unix_ms_from_fields(utc_fields(ms)), ms);
  }
  const UtcFields f = utc_fields(*parse_iso8601_utc("2024-02-29T23:59:58.25Z"));
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.second, 58);
  // The fraction is read as a decimal, so .25 is 250 ms and not 25.
  EXPECT_EQ(f.millisecond, 250);
  EXPECT_EQ(format_iso8601_utc(*parse_iso8601_utc("2026-03-01T12:00:00Z")), "2026-03-01T12:00:00Z");
}

TEST(RxsimGpsTime, Iso8601Parsing) {
  // A missing zone counts as UTC and a zero offset is accepted, but +01:00 is refused rather than
  // converted. 29 February passes in 2024 and fails in 2026.
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {
      {"2026-03-01T12:00:00Z", true},  {"2026-03-01T12:00:00", true},
      {"2026-03-01 12:00:00+00:00", true}, {"2026-03-01T12:00:00.5Z", true},
      {"2026-03-01T12:00:00+01:00", false}, {"2026-02-29T00:00:00Z", false},
      {"2024-02-29T00:00:00Z", true},  {"2026-04-31T00:00:00Z", false},
      {"2026-03-01T24:00:00Z", false}, {"2026-3-1T12:00:00Z", false},
      {"2026-03-01", false},           {"", false},
      {"2026-03-01T12:00:00Zjunk", false}, {"2026-03-01T12:00:00.Z", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_iso8601_utc(row.text).has_value(), row.ok);
  }
}

}  // namespace
}  // namespace qx::rxsim
