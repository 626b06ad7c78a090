// The week floor on an epoch's UTC, and the DATE of --week-floor.
#include "week_rollover.h"

#include <array>

#include <gtest/gtest.h>

namespace qx {
namespace {

// Midnight UTC of the date as Unix milliseconds, the unit the floor is given in.
std::int64_t at(int y, int mo, int d) { return unix_ms_from_fields({y, mo, d, 0, 0, 0, 0}); }

// A rollover is 1024 * 7 = 7168 days, so two of them take 1986-11-30 to 2026-03-01. The floor
// itself is not before the floor, so a date equal to it stays. The time of day must come through
// each move unchanged, second 60 included.
TEST(WeekFloor, DatesBeforeTheFloorMoveByWholeRollovers) {
  struct Case {
    const char* legend;
    UtcFields utc;
    std::int64_t floor;
    bool moved;
    UtcFields expected;
  };
  const Case cases[] = {
      // 2026-03-01 seen by a receiver 1024 weeks behind: 7168 days before.
      {"one rollover back", {2006, 7, 16, 12, 34, 56}, at(2026, 1, 1), true, {2026, 3, 1, 12, 34, 56}},
      {"two rollovers back", {1986, 11, 30, 0, 0, 0}, at(2026, 1, 1), true, {2026, 3, 1, 0, 0, 0}},
      {"after the floor: as it is", {2026, 3, 1, 12, 0, 0}, at(2026, 1, 1), false, {2026, 3, 1, 12, 0, 0}},
      {"at the floor: as it is", {2026, 1, 1, 0, 0, 0}, at(2026, 1, 1), false, {2026, 1, 1, 0, 0, 0}},
      {"a millisecond before: moved", {2025, 12, 31, 23, 59, 59}, at(2026, 1, 1), true, {2045, 8, 16, 23, 59, 59}},
      {"a leap second stays one", {1996, 12, 31, 23, 59, 60}, at(2000, 1, 1), true, {2016, 8, 16, 23, 59, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EpochFacts facts;
    facts.utc = c.utc;
    EXPECT_EQ(apply_week_floor(facts, c.floor), c.moved);
    ASSERT_TRUE(facts.utc);
    const UtcFields& u = *facts.utc;
    EXPECT_EQ((std::array{u.year, u.month, u.day, u.hour, u.minute, u.second}),
              (std::array{c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                          c.expected.minute, c.expected.second}));
  }
  // An epoch without UTC has nothing to move and must not gain a time.
  EpochFacts none;
  EXPECT_FALSE(apply_week_floor(none, at(2026, 1, 1)));
  EXPECT_FALSE(none.utc);
}

TEST(WeekFloor, TheDateOfTheOption) {
  EXPECT_EQ(parse_week_floor("2026-03-01"), at(2026, 3, 1));
  EXPECT_EQ(parse_week_floor("2024-02-29"), at(2024, 2, 29));
  EXPECT_EQ(parse_week_floor("1980-01-06"), at(1980, 1, 6));
  // Several of these have the right length and dashes and fail later: 2026-02-29 on the calendar,
  // 1979-12-31 on the first year allowed, and "+026-03-01" and "2026-03-0a" on the check that each
  // place holds a digit.
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-3-01", "2026-03-01T00:00:00Z", "",
                          "1979-12-31", "2026/03/01", "2026-03-0a", "+026-03-01"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_week_floor(bad));
  }
}

}  // namespace
}  // namespace qx
