/*
 * Tests the functions that turn typed answers into values, without a console or a port. Typed text
 * becomes a double in number_from_text, and integer_answer or real_answer_in then holds such a
 * value against a range; leading_decimal, sub_type_valid and utc_from_local cover words, message
 * sub-types and the shift to UTC. The table tests trace each row's text or legend and use EXPECT,
 * so one failing row is named and the others still run.
 */
#include "answers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qx::cdu {
namespace {

// Text without a usable number gives 0, and reading stops at the first character that cannot
// continue the number: "1.5.3" gives 1.5 and "12-3" gives 12.
TEST(CduNumberFromText, ReadsLikeTheLfConversion) {
  struct Row {
    const char* text;
    double value;
  };
  const Row rows[] = {
      {"", 0.0},      {"-", 0.0},     {"+", 0.0},         {".", 0.0},
      {"+-5", 0.0},   {"--5", 0.0},   {"37", 37.0},       {"2.9", 2.9},
      {"+12", 12.0},  {"-0.5", -0.5}, {".5", 0.5},        {"5.", 5.0},
      {"1.5.3", 1.5}, {"12-3", 12.0}, {"-100.5", -100.5}, {"10.00000006", 10.00000006},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_DOUBLE_EQ(number_from_text(row.text), row.value);
  }
  // 79 digits: a number far past every integer type, still a finite double.
  EXPECT_DOUBLE_EQ(number_from_text(std::string(79, '9')), 1e79);
}

// The range is tested on the wide truncated value, before any narrowing: 65543 is 65536 + 7 and
// would pass for 7 in 16 bits. The 2^63 row matters because the largest int64 rounds up to 2^63 as
// a double, so a plain comparison with it would let through a value that cannot be converted.
TEST(CduIntegerAnswer, TruncatesTowardZeroThenTestsTheWholeRange) {
  struct Row {
    const char* legend;
    double value;
    std::int64_t lo, hi;
    std::optional<std::int64_t> result;
  };
  const Row rows[] = {
      {"2.9 chooses 2", 2.9, 1, 10, 2},
      {"-0.5 truncates to 0", -0.5, 0, 2, 0},
      {"-1 below a range from 0", -1, 0, 255, std::nullopt},
      {"60.5 is zone 60", 60.5, 0, 60, 60},
      {"61 is no zone", 61, 0, 60, std::nullopt},
      {"65543 never wraps to 7", 65543, 1, 10, std::nullopt},
      {"65546 never wraps to 10", 65546, 0, 89, std::nullopt},
      {"4294967306 never wraps to 10", 4294967306.0, 0, 999999, std::nullopt},
      {"1e79 is refused", 1e79, -2147483648LL, 2147483647LL, std::nullopt},
      {"2^63 is refused, never converted", 9223372036854775808.0,
       std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
       std::nullopt},
      {"-1e79 is refused", -1e79, 0, 1, std::nullopt},
      {"-96 quarter hours", -96.7, -96, 96, -96},
      {"-97 quarter hours", -97, -96, 96, std::nullopt},
      {"1980 is later enough", 1980, 1980, 32767, 1980},
      {"1979 is not", 1979.99, 1980, 32767, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    EXPECT_EQ(integer_answer(row.value, row.lo, row.hi), row.result);
  }
}

// Nothing is truncated here: -32768.5 is refused, while integer_answer would cut it to -32768 and
// accept it.
TEST(CduRealAnswer, BoundsAreInclusive) {
  EXPECT_TRUE(real_answer_in(90.0, -90, 90));
  EXPECT_TRUE(real_answer_in(-90.0, -90, 90));
  EXPECT_FALSE(real_answer_in(90.0000001, -90, 90));
  EXPECT_TRUE(real_answer_in(21474836, -100000, 21474836));
  EXPECT_FALSE(real_answer_in(21474836.01, -100000, 21474836));
  EXPECT_FALSE(real_answer_in(-32768.5, -32768, 32767));
}

// No digit at the start gives no value instead of 0, so an empty answer can be told from a typed
// zero.
TEST(CduLeadingDecimal, TakesTheDigitsAtTheStart) {
  EXPECT_EQ(leading_decimal("12"), 12);
  EXPECT_EQ(leading_decimal("007"), 7);
  EXPECT_EQ(leading_decimal("9pm"), 9);
  EXPECT_EQ(leading_decimal("pm9"), std::nullopt);
  EXPECT_EQ(leading_decimal(""), std::nullopt);
  EXPECT_GT(*leading_decimal("99999999999999999999"), 23);  // saturates, never wraps
}

TEST(CduSubType, FollowsTheOutputFormatByteForMessage81) {
  for (int sub = -1; sub <= 256; ++sub) {
    SCOPED_TRACE(sub);
    // The loop covers each byte value and one step beyond either end. 116 is 0x74: below 128 with
    // a low half of 4, so it passes; 15 fails on its low half and 128 on its top bit.
    const bool expected81 = sub >= 0 && sub < 128 && (sub & 0x0F) <= 4;
    EXPECT_EQ(sub_type_valid(0x81, sub), expected81);
    EXPECT_EQ(sub_type_valid(0x85, sub), sub >= 0 && sub <= 2);
  }
  EXPECT_TRUE(sub_type_valid(0x81, 116));
  EXPECT_FALSE(sub_type_valid(0x81, 5));
  EXPECT_FALSE(sub_type_valid(0x81, 15));
  EXPECT_FALSE(sub_type_valid(0x81, 128));
  EXPECT_FALSE(sub_type_valid(0x81, 256));  // its low byte 0 would pass
}

// The offset is UTC minus local time, so it is added: 22:10 plus 5 is 27:10, which becomes 03:10
// of the next day. On 30 April, 20:00 plus 4 gives hour 24, which becomes 0 on 1 May.
TEST(CduUtcFromLocal, RollsTheDateForwardAndBack) {
  struct Row {
    const char* legend;
    LocalTime local;
    int offset;
    UtcTime utc;
  };
  const Row rows[] = {
      {"same day", {1993, 7, 4, 7, 30, 15}, 5, {1993, 7, 4, 12, 30, 15}},
      {"new year", {1993, 12, 31, 22, 10, 0}, 5, {1994, 1, 1, 3, 10, 0}},
      {"28 February in any year", {1995, 2, 28, 23, 0, 0}, 2, {1995, 3, 1, 1, 0, 0}},
      {"28 February of a leap year too", {1996, 2, 28, 23, 0, 0}, 2, {1996, 3, 1, 1, 0, 0}},
      {"29 February counts past 28 days", {1996, 2, 29, 23, 0, 0}, 2, {1996, 3, 2, 1, 0, 0}},
      {"end of April", {1995, 4, 30, 20, 0, 0}, 4, {1995, 5, 1, 0, 0, 0}},
      {"next day inside the month", {1995, 4, 29, 20, 0, 0}, 24, {1995, 4, 30, 20, 0, 0}},
      {"back a day", {1995, 4, 29, 2, 0, 0}, -3, {1995, 4, 28, 23, 0, 0}},
      {"back into March", {1995, 4, 1, 2, 0, 0}, -3, {1995, 3, 31, 23, 0, 0}},
      {"back into February", {1996, 3, 1, 0, 5, 0}, -1, {1996, 2, 28, 23, 5, 0}},
      {"back into the old year", {1994, 1, 1, 3, 10, 0}, -24, {1993, 12, 31, 3, 10, 0}},
      {"midnight stays", {1994, 1, 1, 0, 0, 0}, 0, {1994, 1, 1, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    EXPECT_EQ(utc_from_local(row.local, row.offset), row.utc);
  }
}

}  // namespace
}  // namespace qx::cdu
