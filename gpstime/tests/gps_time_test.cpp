/*
 * Exercises the time conversions at the points where they can go wrong: leap-second steps, week
 * boundaries, dates before 1970 and the 1024-week rollover. Most instants are written as ISO 8601
 * text and parsed, so a parser failure would surface in nearly all of these tests. The leap-second
 * steps are checked against a separately written list, and a long strided sweep covers the
 * ordinary instants between them.
 */
#include "gps_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qx {
namespace {

// Rows come in pairs one second apart around a step, which shows that the new count starts exactly
// at midnight UTC. The parsed value is dereferenced directly, so each time must be valid text.
TEST(GpsTime, LeapSecondsFollowTheTable) {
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
    EXPECT_EQ(leap_seconds_at(*parse_iso8601_utc(row.time)), row.leap);
  }
}

TEST(GpsTime, WeekAndTimeOfWeekIncludeTheLeapSeconds) {
  GpsTime t = gps_time_from_utc(*parse_iso8601_utc("1980-01-06T00:00:00Z"));
  EXPECT_EQ(t.week, 0);
  EXPECT_EQ(t.tow_ms, 0);
  t = gps_time_from_utc(*parse_iso8601_utc("2026-03-01T12:00:00Z"));
  EXPECT_EQ(t.week, 2408);
  EXPECT_EQ(t.tow_ms, 43218000);  // Sunday 12:00:00 UTC + 18 s
  EXPECT_DOUBLE_EQ(t.seconds_since_epoch, 2408 * 604800.0 + 43218.0);
  t = gps_time_from_utc(*parse_iso8601_utc("2012-09-20T00:00:00Z"));
  EXPECT_EQ(t.week, 1706);
  // A Thursday: four full days since Sunday are 345600 s, plus the 16 leap seconds in force in
  // 2012.
  EXPECT_EQ(t.tow_ms, 345616000);
  // The week turns over at Saturday/Sunday midnight GPS time, 18 s before UTC midnight.
  t = gps_time_from_utc(*parse_iso8601_utc("2026-02-28T23:59:42Z"));
  EXPECT_EQ(t.week, 2408);
  // 23:59:42 plus 18 s is exactly midnight on the GPS scale, so the time of week restarts at 0.
  EXPECT_EQ(t.tow_ms, 0);
}

TEST(GpsTime, CalendarRoundTrip) {
  // The third value is the last millisecond of 2099, where all the time fields are at their
  // maximum; the last is a whole day before the epoch and needs the floored division.
  for (std::int64_t ms : {0LL, 951782400000LL /* 2000-02-29 */, 4102444799999LL, -86400000LL}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(unix_ms_from_fields(utc_fields(ms)), ms);
  }
  const UtcFields f = utc_fields(*parse_iso8601_utc("2024-02-29T23:59:58.25Z"));
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.second, 58);
  EXPECT_EQ(f.millisecond, 250);
  EXPECT_EQ(format_iso8601_utc(*parse_iso8601_utc("2026-03-01T12:00:00Z")), "2026-03-01T12:00:00Z");
}

// The rejected rows each break one rule: a foreign offset, a day the month lacks, hour 24,
// single-digit fields, a missing time, empty text, trailing characters, or a point with no digit
// after it.
TEST(GpsTime, Iso8601Parsing) {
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


// The steps as published (IERS Bulletin C), written out here rather than taken from the table.
struct LeapRow {
  // Parsed as the instant at which leap_seconds_at must change.
  const char* first_second;  // 00:00:00 UTC of the day the new count holds from
  // Kept as a bare date because parse_iso8601_utc rejects second 60; it is compared with the
  // formatted fields instead.
  const char* inserted;      // the leap second itself, the day before
  int count;                 // GPS - UTC from then on
};
constexpr LeapRow kLeapRows[] = {
    {"1981-07-01T00:00:00Z", "1981-06-30", 1},  {"1982-07-01T00:00:00Z", "1982-06-30", 2},
    {"1983-07-01T00:00:00Z", "1983-06-30", 3},  {"1985-07-01T00:00:00Z", "1985-06-30", 4},
    {"1988-01-01T00:00:00Z", "1987-12-31", 5},  {"1990-01-01T00:00:00Z", "1989-12-31", 6},
    {"1991-01-01T00:00:00Z", "1990-12-31", 7},  {"1992-07-01T00:00:00Z", "1992-06-30", 8},
    {"1993-07-01T00:00:00Z", "1993-06-30", 9},  {"1994-07-01T00:00:00Z", "1994-06-30", 10},
    {"1996-01-01T00:00:00Z", "1995-12-31", 11}, {"1997-07-01T00:00:00Z", "1997-06-30", 12},
    {"1999-01-01T00:00:00Z", "1998-12-31", 13}, {"2006-01-01T00:00:00Z", "2005-12-31", 14},
    {"2009-01-01T00:00:00Z", "2008-12-31", 15}, {"2012-07-01T00:00:00Z", "2012-06-30", 16},
    {"2015-07-01T00:00:00Z", "2015-06-30", 17}, {"2017-01-01T00:00:00Z", "2016-12-31", 18},
};

// Joins week and time of week into one count since the GPS epoch, so that instants can be
// subtracted across a week boundary.
std::int64_t gps_ms(const GpsTime& t) { return t.week * kMsPerWeek + t.tow_ms; }

TEST(GpsTime, EveryLeapSecondOfTheTableIsTheSecondBeforeItsStep) {
  for (const LeapRow& row : kLeapRows) {
    SCOPED_TRACE(row.first_second);
    const std::int64_t step = *parse_iso8601_utc(row.first_second);
    // One millisecond before the step the previous count must still hold. The counts rise by one
    // from row to row, so that is count - 1.
    EXPECT_EQ(leap_seconds_at(step - 1), row.count - 1);
    EXPECT_EQ(leap_seconds_at(step), row.count);
    const std::int64_t at_step = gps_ms(gps_time_from_utc(step));
    const std::int64_t at_59 = gps_ms(gps_time_from_utc(step - 1000));
    // The inserted second makes the minute 61 s long on the GPS scale.
    EXPECT_EQ(at_step - at_59, 2000);
    // Starts from 23:59:59 so that the date is that of the day before the step, then names the
    // inserted second.
    UtcFields leap = utc_fields(step - 1000);
    leap.second = 60;
    EXPECT_EQ(gps_ms(gps_time_from_utc_fields(leap)), at_59 + 1000);
    // And back: the GPS instants of the inserted second are 23:59:60 in fields, the count of
    // 23:59:59 on the POSIX scale.
    for (std::int64_t into : {0, 999}) {
      // The values 0 and 999 are the first and last millisecond of the inserted second.
      const std::int64_t g = at_59 + 1000 + into;
      // Plain % is enough for the time of week because g is positive for all rows, which lie after
      // the GPS epoch.
      const UtcFields f = utc_fields_from_gps(floor_div(g, kMsPerWeek), g % kMsPerWeek);
      char day[16];
      std::snprintf(day, sizeof day, "%04d-%02d-%02d", f.year, f.month, f.day);
      EXPECT_EQ(std::string(day), row.inserted);
      // Packs the time as hhmmss, so 23:59:60 reads 235960.
      EXPECT_EQ(f.hour * 10000 + f.minute * 100 + f.second, 235960);
      EXPECT_EQ(f.millisecond, into);
      // Passing week 0 with the whole count as time of week also tests that large values carry
      // into the week.
      EXPECT_EQ(unix_ms_from_gps(0, g), step - 1000 + into);
    }
    // The millisecond after the inserted second and the one before 23:59:59 are ordinary instants
    // again, each converted with the count on its own side of the step.
    EXPECT_EQ(unix_ms_from_gps(0, at_step), step);
    EXPECT_EQ(unix_ms_from_gps(0, at_59 - 1), step - 1001);
  }
  EXPECT_EQ(leap_seconds_at(*parse_iso8601_utc("1981-06-30T23:59:59Z")), 0);
  EXPECT_EQ(leap_seconds_at(*parse_iso8601_utc("2100-01-01T00:00:00Z")), 18);
  // Compared as day counts because CivilDate defines equality but no ordering.
  EXPECT_TRUE(days_from_civil(kLeapSecondsCheckedOn.year, kLeapSecondsCheckedOn.month,
                              kLeapSecondsCheckedOn.day) <
              days_from_civil(kLeapSecondsKnownUntil.year, kLeapSecondsKnownUntil.month,
                              kLeapSecondsKnownUntil.day));
}

TEST(GpsTime, InstantsFrom1900To2200RoundTripThroughFieldsTextAndGpsTime) {
  const std::int64_t first = *parse_iso8601_utc("1900-01-01T00:00:00Z");
  const std::int64_t last = *parse_iso8601_utc("2200-12-31T23:59:59.999Z");
  // A stride that is no whole number of seconds, minutes or days visits every field value.
  constexpr std::int64_t kStride = 7 * 3'600'000 + 13 * 60'000 + 17'123;
  // The stride is 25,997,123 ms, a little over 7 h 13 min, which makes about 365,000 samples.
  // ASSERT ends the sweep at the first failure.
  for (std::int64_t ms = first; ms <= last; ms += kStride) {
    const UtcFields f = utc_fields(ms);
    ASSERT_EQ(unix_ms_from_fields(f), ms);
    ASSERT_TRUE(f.year >= 1900 && f.year <= 2200);
    // The text drops the milliseconds, so the instant is expected floored to its second. Before
    // 1970 cutting toward zero would differ: -1 must give -1000, not 0.
    ASSERT_EQ(*parse_iso8601_utc(format_iso8601_utc(ms)), floor_div(ms, 1000) * 1000);
    const GpsTime g = gps_time_from_utc(ms);
    ASSERT_TRUE(g.tow_ms >= 0 && g.tow_ms < kMsPerWeek);
    // The round trip is exact because a POSIX instant never maps into an inserted second, the one
    // place where two GPS instants share a count.
    ASSERT_EQ(unix_ms_from_gps(g.week, g.tow_ms), ms);
    const UtcFields back = utc_fields_from_gps(g.week, g.tow_ms);
    ASSERT_EQ(unix_ms_from_fields(back), ms);
  }
}

// The rows sit on either side of whole periods: exactly one period before the bound needs one step
// and lands on it, while one millisecond more needs two.
TEST(GpsTime, RolloverMovesADateBeforeTheBoundByWhole1024WeekSteps) {
  const std::int64_t bound = *parse_iso8601_utc("2026-03-01T00:00:00Z");
  struct Row {
    const char* legend;
    std::int64_t unix_ms;
    std::int64_t steps;
  } rows[] = {
      {"at the bound", bound, 0},
      {"after the bound", bound + 5 * kWeekRolloverMs, 0},
      {"one ms before", bound - 1, 1},
      {"one period before", bound - kWeekRolloverMs, 1},
      {"a period and a ms before", bound - kWeekRolloverMs - 1, 2},
      {"three periods and a day before", bound - 3 * kWeekRolloverMs - kMsPerDay, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    const std::int64_t moved = after_week_rollover(row.unix_ms, bound);
    EXPECT_EQ(moved, row.unix_ms + row.steps * kWeekRolloverMs);
    // Together with the step count above, this shows that the moved instant is not left short of
    // the bound.
    EXPECT_GE(moved, bound);
  }
  // A receiver past the April 2019 rollover reports week 0 again: 1999-08-22.
  EXPECT_EQ(after_week_rollover(CivilDate{1999, 8, 22}, CivilDate{2019, 1, 1}),
            (CivilDate{2019, 4, 7}));
  EXPECT_EQ(after_week_rollover(CivilDate{1999, 8, 22}, CivilDate{1999, 8, 22}),
            (CivilDate{1999, 8, 22}));
  // One day before the bound is enough to move a full 7168 days, landing one day before the
  // rollover date itself.
  EXPECT_EQ(after_week_rollover(CivilDate{1999, 8, 21}, CivilDate{1999, 8, 22}),
            (CivilDate{2019, 4, 6}));
  // The GPS epoch before a 2026 bound: three periods on (the third rollover), same weekday.
  const CivilDate date = after_week_rollover(CivilDate{1980, 1, 6}, CivilDate{2026, 1, 1});
  // The steps pass 1999-08-22 and 2019-04-07, both before the bound, and stop at the third.
  EXPECT_EQ(date, (CivilDate{2038, 11, 21}));
  // A period is 1024 * 7 days, so the weekday must survive any number of steps.
  EXPECT_EQ((days_from_civil(date.year, date.month, date.day) - days_from_civil(1980, 1, 6)) % 7, 0);
}

}  // namespace
}  // namespace qx
