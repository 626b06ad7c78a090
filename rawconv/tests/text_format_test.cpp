// The fast writers print what snprintf prints: exhaustively over the 16-bit fields, and over
// large random samples, the decimal ties and the extremes for the 32-bit ones.
#include "text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "epoch.h"
#include "reference_format.h"

namespace qx::rawconv {
namespace {

// The value goes through varargs as the type deduced for it, so callers must match the format: a
// long for "%ld", a double for "%lf".
std::string printf_text(const char* format, auto value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, value);
  return std::string(text, static_cast<std::size_t>(n));
}

// Takes only the text up to the returned end, so padding spaces spilled beyond it are not
// compared. The 64 bytes cover the 32 the writers may use.
template <typename Put>
std::string fast_text(Put put) {
  char text[64];
  char* end = put(text);
  return std::string(text, end);
}

TEST(TextFormat, SmallFieldsOverTheirWholeRange) {
  for (unsigned v = 0; v <= 255; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_02d(o, v); }), printf_text("%02d", v));
    ASSERT_EQ(fast_text([&](char* o) { return put_02x(o, v); }), printf_text("%02x", v));
  }
  for (unsigned v = 0; v <= 999; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_03d(o, v); }), printf_text("%03d", v));
  }
}

TEST(TextFormat, IntegersOfSixteenBitsAndTheTimeOfDayExhaustively) {
  // One loop covers signed and unsigned 16-bit values, -32768 to 65535. The three widths exercise
  // both padded numbers and numbers longer than their field.
  for (long v = SHRT_MIN; v <= USHRT_MAX; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 4); }), printf_text("%4ld", v)) << v;
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 5); }), printf_text("%5ld", v)) << v;
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 8); }), printf_text("%8ld", v)) << v;
  }
  // Comes to 933555, which has six digits and so overflows the width of 5; the text must then
  // grow, not be cut.
  const long max_tod = (255 * 60 + 255) * 60 + 255;  // from three bytes of the time message
  for (long v = 0; v <= max_tod; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 5); }), printf_text("%5ld", v)) << v;
  }
}

// The 32-bit values to try: extremes, powers of ten and their neighbours, random samples.
std::vector<long> thirty_two_bit_samples(int random_count) {
  // INT_MIN matters because its magnitude, 2147483648, does not fit in an int.
  std::vector<long> values = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, 1, -1};
  // Neighbours of a power of ten are where the digit count changes: 999, 1000 and 1001. The last
  // step takes p to 10^10, so long must be wider than 32 bits.
  for (long p = 1; p <= 1'000'000'000; p *= 10) {
    for (long d : {-1L, 0L, 1L}) {
      values.push_back(p + d);
      values.push_back(-(p + d));
    }
  }
  std::mt19937 rng(1993);
  std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
  // A draw over the full range is nearly always nine or ten digits long; this second range
  // supplies the short numbers that need padding.
  std::uniform_int_distribution<int> small(-20000, 20000);
  for (int i = 0; i < random_count; ++i) {
    values.push_back(any(rng));
    values.push_back(small(rng));
  }
  return values;
}

TEST(TextFormat, ThirtyTwoBitIntegers) {
  for (long v : thirty_two_bit_samples(500'000)) {
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 8); }), printf_text("%8ld", v)) << v;
    ASSERT_EQ(fast_text([&](char* o) { return put_int(o, v, 5); }), printf_text("%5ld", v)) << v;
  }
}

// Ties a writer to the printf format it must match. The multiplier has to be the power of ten
// named by the writer's first template argument, and the width the one in the format, or the two
// texts differ for reasons unrelated to the writer.
struct ScaledCase {
  const char* legend;
  const char* format;
  double multiplier;
  char* (*put)(char*, std::int64_t, double, int);
  int width;
};
constexpr ScaledCase kTow{"tow x 0.001", "%8.1lf", 0.001, put_scaled<3, 1>, 8};
constexpr ScaledCase kDegrees{"degrees x 1e-7", "%10.5lf", 1e-7, put_scaled<7, 5>, 10};

void expect_scaled(const ScaledCase& c, long v) {
  // ASSERT_EQ leaves only this function on a failure, so the loops that call it carry on with
  // their next value.
  ASSERT_EQ(fast_text([&](char* o) { return c.put(o, v, c.multiplier, c.width); }),
            printf_text(c.format, v * c.multiplier))
      << c.legend << ": " << v;
}

TEST(TextFormat, ScaledThirtyTwoBitFieldsWithTheirTies) {
  std::mt19937 rng(770);
  // Drawn a hundred times smaller than the 32-bit range because each draw is multiplied by 100
  // before the 50 is added or taken off.
  std::uniform_int_distribution<int> any(INT_MIN / 100, INT_MAX / 100);
  for (const ScaledCase& c : {kTow, kDegrees}) {
    SCOPED_TRACE(c.legend);
    for (long v : thirty_two_bit_samples(500'000)) expect_scaled(c, v);
    // Every tie (dropped digits exactly 50) near zero, where negative zero shows, and far out.
    for (long v = -200'050; v <= 200'050; v += 100) expect_scaled(c, v);
    // Both writers drop two digits, so a value ending in 50 is a tie for either: 302400050 as a
    // tow is 302400.05, whose last printed digit depends on the double product.
    for (int i = 0; i < 500'000; ++i) expect_scaled(c, any(rng) * 100L + (i % 2 == 0 ? 50 : -50));
    // The outermost ties that still fit in 32 bits, 2147483550 and -2147483550; one step further
    // out would leave the range.
    for (long v : {INT_MAX / 100 * 100L + 50 - 100, INT_MIN / 100 * 100L - 50 + 100})
      expect_scaled(c, v);
  }
}

// With one scale digit and one decimal nothing is dropped, so the first loop has no ties. The
// second drops one digit, and each value ending in 5 is a tie, such as 22505 for 225.05.
TEST(TextFormat, ScaledSixteenBitFieldsExhaustively) {
  for (long v = SHRT_MIN; v <= SHRT_MAX; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_scaled<1, 1>(o, v, 0.1, 8); }),
              printf_text("%8.1lf", v * 0.1))
        << v;
  }
  for (long v = 0; v <= USHRT_MAX; ++v) {
    ASSERT_EQ(fast_text([&](char* o) { return put_scaled<2, 1>(o, v, 0.01, 5); }),
              printf_text("%5.1lf", v * 0.01))
        << v;
  }
}

// Whole lines over every wire value of the 16-bit fields (DOPs, error, velocities, UTM altitude)
// in each position and velocity format, and over random states for the rest.
TEST(EpochLines, MatchTheReferenceForEveryWireValueOfTheSixteenBitFields) {
  EpochState s;
  s.tod = 45296;
  s.tow = 302400500;
  s.fix_sats = 4;
  s.fix_prn = {1, 2, 3, 4};
  for (long w = 0; w <= USHRT_MAX; ++w) {
    // One DOP rises while the other falls, so capped and uncapped values meet in the same line: at
    // w = 0 they are 0 and 655.35.
    s.pdop = static_cast<float>(w * 0.01);
    s.hdop = static_cast<float>((USHRT_MAX - w) * 0.01);
    s.vdop = s.pdop;
    s.err = static_cast<std::uint16_t>(w);
    s.vel_a = s.vel_b = s.vel_c = static_cast<std::int16_t>(w);
    s.pos_c = static_cast<std::int16_t>(w);
    // The low three bits of w choose the formats, so eight values in a row go through all eight
    // pairs; w = 5 gives 0x20 with kVelocityNed.
    s.position_format = static_cast<std::uint8_t>((w & 3) << 5);
    s.velocity_format = (w & 4) != 0 ? kVelocityNed : 0;
    char report[kMaxLineLength];
    char pvt[kMaxLineLength];
    const LineEnds ends = format_epoch(s, report, pvt);
    // The text is cut at the returned end pointers, so the buffers need no terminator.
    ASSERT_EQ(std::string(report, ends.report), test::reference_report_line(s)) << w;
    ASSERT_EQ(std::string(pvt, ends.pvt), test::reference_pvt_line(s)) << w;
  }
}

TEST(EpochLines, MatchTheReferenceForRandomStates) {
  // The fixed seed repeats the same sequence of states on each run, so the index printed on a
  // failure is enough to find the state again.
  std::mt19937 rng(4711);
  const auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
  for (int i = 0; i < 200'000; ++i) {
    EpochState s;
    s.position_format = static_cast<std::uint8_t>(byte() & 0x60);
    s.velocity_format = static_cast<std::uint8_t>(byte() & 0x10);
    s.dr = byte() & 1;
    s.new_fix = byte() & 1;
    s.tow = static_cast<std::int32_t>(rng());
    s.pos_a = static_cast<std::int32_t>(rng());
    // Every third value is kept within 180 degrees either way at 1e-7 per count; the others use
    // all 32 bits. The subtraction wraps in unsigned arithmetic and the cast brings the sign back:
    // a remainder of 0 becomes -1800000000.
    s.pos_b = static_cast<std::int32_t>(i % 3 == 0 ? rng() % 3600000000u - 1800000000 : rng());
    // For UTM this is a 16-bit altitude, extended with its sign; the other formats fill all 32
    // bits.
    s.pos_c = s.position_format == kPositionUtm ? static_cast<std::int16_t>(rng())
                                                : static_cast<std::int32_t>(rng());
    s.vel_a = static_cast<std::int16_t>(rng());
    s.vel_b = static_cast<std::int16_t>(rng());
    s.vel_c = static_cast<std::int16_t>(rng());
    s.pdop = static_cast<float>((rng() % 65536) * 0.01);
    s.hdop = static_cast<float>((rng() % 65536) * 0.01);
    s.vdop = static_cast<float>((rng() % 65536) * 0.01);
    s.err = static_cast<std::uint16_t>(rng());
    // May exceed the room in fix_prn. The count is still printed in full, but the list of PRNs
    // must stop at the end of the array.
    s.fix_sats = byte();
    for (auto& prn : s.fix_prn) prn = byte();
    // Keeps to 0 .. 933555, the largest time of day that three bytes can give.
    s.tod = static_cast<std::int32_t>(rng() % 933556);
    s.tracked = byte();
    // At least a quarter of the channels get state 0 but keep random other fields, which must not
    // show: such a channel prints as 00/00/00.
    for (ChannelState& c : s.channel)
      c = {static_cast<std::uint16_t>(byte() % 4 == 0 ? 0 : byte()), byte(), byte()};
    char report[kMaxLineLength];
    char pvt[kMaxLineLength];
    const LineEnds ends = format_epoch(s, report, pvt);
    ASSERT_EQ(std::string(report, ends.report), test::reference_report_line(s)) << i;
    ASSERT_EQ(std::string(pvt, ends.pvt), test::reference_pvt_line(s)) << i;
  }
}

}  // namespace
}  // namespace qx::rawconv
