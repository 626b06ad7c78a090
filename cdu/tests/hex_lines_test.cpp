/*
 * Checks how hex_lines turns a byte buffer into text lines: a byte becomes two lowercase hex
 * digits and a blank, a line takes at most 26 bytes, and CR LF closes each line. The first test
 * looks at line counts and sizes over a range of buffer lengths, the second compares whole
 * strings.
 */
#include "hex_lines.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace qx::cdu {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST(CduHexLines, SplitsAfterTwentySixBytes) {
  struct Row {
    std::size_t frame_size;
    std::vector<std::size_t> line_sizes;  // without CR LF
  };
  const Row rows[] = {
      {0, {}},        {1, {3}},          {10, {30}},
      {26, {78}},     {27, {78, 3}},     {30, {78, 12}},
      {52, {78, 78}}, {53, {78, 78, 3}}, {1032, std::vector<std::size_t>(39, 78)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame_size);
    const auto bytes = counting(row.frame_size);
    std::vector<std::size_t> expected = row.line_sizes;
    // 1032 = 39 * 26 + 18, so the 39 full lines of the table are followed by one of 54 characters.
    if (row.frame_size == 1032) expected.push_back(18 * 3);
    const auto lines = hex_lines(bytes);
    // The loop below indexes both vectors by lines.size(), so a mismatch has to stop the test
    // here.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), expected[i] + 2);
      EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "\r\n");
    }
  }
}

TEST(CduHexLines, LowercaseDigitsAndABlankPerByte) {
  const std::vector<std::uint8_t> frame = {0x24, 0x24, 0x00, 0x06, 0x02,
                                           0x00, 0x85, 0x00, 0x81, 0x0A};
  EXPECT_EQ(hex_lines(frame), std::vector<std::string>{"24 24 00 06 02 00 85 00 81 0a \r\n"});
  const std::vector<std::uint8_t> high = {0xff, 0xab, 0xc3};
  EXPECT_EQ(hex_lines(high), std::vector<std::string>{"ff ab c3 \r\n"});
}

}  // namespace
}  // namespace qx::cdu
