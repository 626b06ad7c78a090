/*
 * Checks the calendar conversions in both directions, first against fixed dates and then by
 * walking day by day through four centuries. The walk compares each date with its predecessor, so
 * a mistake shared by both directions would still show as a gap or a repeat.
 */
#include "civil_date.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

struct DateCase {
  const char* legend;
  CivilDate date;
  long long days;
};

// Figures from an independent calendar library.
constexpr DateCase kDates[] = {
    {"the epoch", {1970, 1, 1}, 0},
    {"the day before the epoch", {1969, 12, 31}, -1},
    {"leap day of a 400-year leap", {2000, 2, 29}, 11016},
    {"the day after it", {2000, 3, 1}, 11017},
    {"1900 is no leap year: end of February", {1900, 2, 28}, -25509},
    {"1900: March follows February 28", {1900, 3, 1}, -25508},
    {"New Year's Eve 1993", {1993, 12, 31}, 8765},
    {"New Year 1994", {1994, 1, 1}, 8766},
    {"leap day 2024", {2024, 2, 29}, 19782},
    {"2100 is no leap year", {2100, 3, 1}, 47541},
    {"year 1", {1, 1, 1}, -719162},
    {"year 9999", {9999, 12, 31}, 2932896},
};

TEST(CivilDate, DaysAndBackAgreeWithTheTable) {
  for (const DateCase& row : kDates) {
    SCOPED_TRACE(row.legend);
    // Each row is checked both ways, so a failure tells which direction is wrong.
    EXPECT_EQ(days_from_civil(row.date.year, row.date.month, row.date.day), row.days);
    EXPECT_EQ(civil_from_days(row.days), row.date);
  }
}

TEST(CivilDate, EveryDayOfFourCenturiesRoundTripsAndFollowsTheDayBefore) {
  // The walk needs a predecessor for its first day, 1800-01-01.
  CivilDate previous = civil_from_days(days_from_civil(1799, 12, 31));
  for (long long days = days_from_civil(1800, 1, 1); days <= days_from_civil(2201, 1, 1); ++days) {
    const CivilDate date = civil_from_days(days);
    // ASSERT rather than EXPECT stops at the first bad day instead of reporting a failure for each
    // later one.
    ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days);
    // The next day of `previous`: the day, else the first of the next month or year.
    const bool next_day = date.year == previous.year && date.month == previous.month &&
                          date.day == previous.day + 1;
    // 28 is the shortest month length; the table above pins the ends of February.
    const bool next_month = date.year == previous.year && date.month == previous.month + 1 &&
                            date.day == 1 && previous.day >= 28;
    const bool next_year = date.year == previous.year + 1 && date.month == 1 && date.day == 1 &&
                           previous.month == 12 && previous.day == 31;
    ASSERT_TRUE(next_day || next_month || next_year) << date.year << '-' << date.month << '-' << date.day;
    previous = date;
  }
}

TEST(CivilDate, WorksBeforeYearZero) {
  // A negative year needs the era floored rather than cut toward zero.
  EXPECT_EQ(civil_from_days(days_from_civil(-4713, 11, 24)), (CivilDate{-4713, 11, 24}));
  EXPECT_EQ(days_from_civil(0, 3, 1) - days_from_civil(0, 2, 28), 2);  // year 0 is a leap year
}

static_assert(days_from_civil(1970, 1, 1) == 0);

}  // namespace
}  // namespace qx
