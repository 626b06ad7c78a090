// The time rule's date arithmetic, and the field writer against snprintf.
#include "epoch_facts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "text_out.h"

namespace qx::nmea {
namespace {

// A positive offset means local time is ahead of UTC, so it moves the result back. In the row with
// the largest offset, 12:00 is 720 minutes; less 1905 that is -1185, which becomes 255 on the day
// before, or 04:15. The rows marked false cover dates and times that must be refused.
TEST(UtcFromFields, LocalTimeShiftedAcrossDaysMonthsAndYears) {
  struct Case {
    const char* legend;
    int y, mo, d, h, mi, s, offset_min;
    bool valid;
    UtcTime utc;
  };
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
    const std::optional<UtcTime> t = utc_from_fields(c.y, c.mo, c.d, c.h, c.mi, c.s, c.offset_min);
    // ASSERT leaves the test on a mismatch, so the fields below are compared just where a result
    // was both expected and returned.
    ASSERT_EQ(t.has_value(), c.valid);
    if (!t) continue;
    EXPECT_EQ(t->year, c.utc.year);
    EXPECT_EQ(t->month, c.utc.month);
    EXPECT_EQ(t->day, c.utc.day);
    EXPECT_EQ(t->hour, c.utc.hour);
    EXPECT_EQ(t->minute, c.utc.minute);
    EXPECT_EQ(t->second, c.utc.second);
  }
}

// Runs one write into a small local buffer and returns exactly the characters written, so results
// can be compared as strings.
template <typename Write>
std::string written(Write write) {
  char room[64];
  TextOut out(room);
  write(out);
  return std::string(room, out.end());
}

std::string printed(const char* format, auto... values) {
  char text[128];
  // snprintf returns the full length even if it had to cut the text, so the formats used here must
  // fit in 128 characters.
  const int n = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, static_cast<std::size_t>(n));
}

TEST(TextOut, WritesWhatSnprintfWrites) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 rng(15);
  for (int i = 0; i < 200000; ++i) {
    // The random shift spreads the values over all magnitudes; unshifted 64-bit numbers would
    // nearly all have 19 or 20 digits.
    const std::uint64_t u = rng() >> (rng() % 64);
    const int digits = static_cast<int>(rng() % 6);
    ASSERT_EQ(written([&](TextOut& o) { o.uint(u, digits); }),
              printed("%0*llu", digits, static_cast<unsigned long long>(u)));
    const unsigned h = static_cast<unsigned>(rng() % 65536);
    ASSERT_EQ(written([&](TextOut& o) { o.hundredths(h); }), printed("%u.%02u", h / 100, h % 100));
    // The doubles of the fields: degrees, metres (heights from ECEF reach 1e10), knots, ties.
    const double scale = std::ldexp(1.0, static_cast<int>(rng() % 40) - 6);
    // A fraction from -1 to 1 in steps of a millionth, scaled by a power of two from 2^-6 to 2^33.
    const double v = (static_cast<double>(rng() % 2000001) - 1000000.0) / 1000000.0 * scale;
    // The decimals the exporters use: 1 for altitude, 2 for speed and course, 7 for GPX
    // coordinates.
    for (int decimals : {1, 2, 7}) {
      ASSERT_EQ(written([&](TextOut& o) { o.fixed(v, decimals); }), printed("%.*f", decimals, v))
          << v;
    }
  }
  // 0.125 and 0.375 are exact in binary and so true ties at two decimals, while 1.005 is stored
  // slightly low. Negative zero checks that the sign is kept as snprintf keeps it.
  for (double tie : {0.125, 0.375, 2.5, 0.05, 1.005, -0.25, -0.0}) {
    ASSERT_EQ(written([&](TextOut& o) { o.fixed(tie, 2); }), printed("%.2f", tie));
    ASSERT_EQ(written([&](TextOut& o) { o.fixed(tie, 1); }), printed("%.1f", tie));
  }
}

TEST(TextOut, AValueTooLongForItsRoomIsLeftOut) {
  // The number would need 301 digits before the point. The brackets show that nothing of it is
  // written and that the chain goes on afterwards.
  EXPECT_EQ(written([](TextOut& o) { o.put('<').fixed(1e300, 1).put('>'); }), "<>");
}

}  // namespace
}  // namespace qx::nmea
