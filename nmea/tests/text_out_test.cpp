// The field writer against snprintf.
#include "text_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace qx::nmea {
namespace {

// Runs one write on a local buffer and takes the length from end(), as TextOut adds no terminator.
// TextOut does not check bounds, so a test must stay within the 64 characters.
template <typename Write>
std::string written(Write write) {
  char room[64];
  TextOut out(room);
  write(out);
  return std::string(room, out.end());
}

std::string printed(const char* format, auto... values) {
  char text[128];
  const int n = std::snprintf(text, sizeof text, format, values...);
  return std::string(text, static_cast<std::size_t>(n));
}

TEST(TextOut, WritesWhatSnprintfWrites) {
  // A fixed seed, so a failure repeats.
  std::mt19937_64 rng(15);
  for (int i = 0; i < 200000; ++i) {
    // The random shift spreads the values over all lengths; unshifted ones would nearly all have
    // 19 or 20 digits.
    const std::uint64_t u = rng() >> (rng() % 64);
    const int digits = static_cast<int>(rng() % 6);
    ASSERT_EQ(written([&](TextOut& o) { o.uint(u, digits); }),
              printed("%0*llu", digits, static_cast<unsigned long long>(u)));
    const unsigned h = static_cast<unsigned>(rng() % 65536);
    ASSERT_EQ(written([&](TextOut& o) { o.hundredths(h); }), printed("%u.%02u", h / 100, h % 100));
    // The doubles of the fields: degrees, metres (heights from ECEF reach 1e10), knots, ties.
    const double scale = std::ldexp(1.0, static_cast<int>(rng() % 40) - 6);
    // Reaches about 8.6e9, so seven decimals exceed the 1e12 limit of fixed() and take its
    // to_chars path.
    const double v = (static_cast<double>(rng() % 2000001) - 1000000.0) / 1000000.0 * scale;
    for (int decimals : {1, 2, 7}) {
      ASSERT_EQ(written([&](TextOut& o) { o.fixed(v, decimals); }), printed("%.*f", decimals, v))
          << v;
    }
  }
  // 0.125 is an exact tie and gives 0.12; 1.005 is stored just below one and gives 1.00.
  for (double tie : {0.125, 0.375, 2.5, 0.05, 1.005, -0.25, -0.0}) {
    ASSERT_EQ(written([&](TextOut& o) { o.fixed(tie, 2); }), printed("%.2f", tie));
    ASSERT_EQ(written([&](TextOut& o) { o.fixed(tie, 1); }), printed("%.1f", tie));
  }
}

TEST(TextOut, AValueTooLongForItsRoomIsLeftOut) {
  // 1e300 needs 301 digits, beyond kMaxFixed, so the position does not move.
  EXPECT_EQ(written([](TextOut& o) { o.put('<').fixed(1e300, 1).put('>'); }), "<>");
}

}  // namespace
}  // namespace qx::nmea
