// The time rule's date arithmetic.
#include "epoch_facts.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Runs utc_from_fields over a table of cases. Valid rows cover shifts in both directions over day,
// month, leap-day and year ends; the others each break one field's range or give a day the month
// lacks.
TEST(UtcFromFields, LocalTimeShiftedAcrossDaysMonthsAndYears) {
  struct Case {
    const char* legend;
    // offset_min is local time minus UTC, so a positive value moves the result back and a negative
    // one moves it on.
    int y, mo, d, h, mi, s, offset_min;
    bool valid;
    UtcFields utc;
  };
  // For the largest offset, 127 * 15 is 1905 minutes: 12:00 is 720, and 720 - 1905 = -1185, so one
  // day back leaves 255 minutes, 04:15 on the 14th.
  const Case cases[] = {
      {"UTC as it is", 2026, 3, 1, 12, 34, 56, 0, true, {2026, 3, 1, 12, 34, 56}},
      {"a leap second is kept", 2016, 12, 31, 23, 59, 60, 0, true, {2016, 12, 31, 23, 59, 60}},
      {"back into 28 February", 2026, 3, 1, 0, 30, 0, 60, true, {2026, 2, 28, 23, 30, 0}},
      {"back into 29 February", 2024, 3, 1, 0, 0, 0, 15, true, {2024, 2, 29, 23, 45, 0}},
      {"on into the leap day", 2024, 2, 28, 22, 0, 0, -180, true, {2024, 2, 29, 1, 0, 0}},
      {"on into 1 March", 2023, 2, 28, 22, 0, 0, -180, true, {2023, 3, 1, 1, 0, 0}},
      {"2100 has no leap day", 2100, 2, 28, 23, 0, 0, -120, true, {2100, 3, 1, 1, 0, 0}},
      {"back across the year end", 2027, 1, 1, 1, 15, 7, 135, true, {2026, 12, 31, 23, 0, 7}},
      {"on across the year end", 2026, 12, 31, 23, 0, 0, -32 * 15, true, {2027, 1, 1, 7, 0, 0}},
      {"the largest offsets", 2026, 6, 15, 12, 0, 0, 127 * 15, true, {2026, 6, 14, 4, 15, 0}},
      {"year 0: no date known", 0, 3, 1, 12, 0, 0, 0, false, {}},
      {"month 13", 2026, 13, 1, 12, 0, 0, 0, false, {}},
      {"month 0", 2026, 0, 1, 12, 0, 0, 0, false, {}},
      {"31 April", 2026, 4, 31, 12, 0, 0, 0, false, {}},
      {"29 February 2026", 2026, 2, 29, 12, 0, 0, 0, false, {}},
      {"day 0", 2026, 1, 0, 12, 0, 0, 0, false, {}},
      {"hour 24", 2026, 1, 1, 24, 0, 0, 0, false, {}},
      {"minute 60", 2026, 1, 1, 23, 60, 0, 0, false, {}},
      {"second 61", 2026, 1, 1, 23, 59, 61, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::optional<UtcFields> t = utc_from_fields(c.y, c.mo, c.d, c.h, c.mi, c.s, c.offset_min);
    // A mismatch here ends the whole test, so the rows after it are not run.
    ASSERT_EQ(t.has_value(), c.valid);
    // Rows expected to give no time stop here; their empty utc is not compared.
    if (!t) continue;
    EXPECT_EQ(t->year, c.utc.year);
    EXPECT_EQ(t->month, c.utc.month);
    EXPECT_EQ(t->day, c.utc.day);
    EXPECT_EQ(t->hour, c.utc.hour);
    EXPECT_EQ(t->minute, c.utc.minute);
    EXPECT_EQ(t->second, c.utc.second);
  }
}

}  // namespace
}  // namespace qx
