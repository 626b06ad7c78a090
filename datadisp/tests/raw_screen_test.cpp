// Screen 2, RAW SERIAL DATA: frames in hexadecimal, 26 bytes a line, the blank line ahead,
// the wrap from line 21 to line 0, and F3.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "datadisp_fixture.h"
#include "log_frames.h"

namespace qx::datadisp::testing {
namespace {

// Formats bytes as the view shows them, two lower-case hex digits and a blank each, so ten bytes
// give 30 characters. The loop also stops at the end of the frame, and a start past it gives an
// empty string.
std::string hex_line(const Bytes& bytes, std::size_t from, std::size_t count) {
  std::string text;
  // Two digits, the blank and the terminating null fill the four characters exactly.
  char pair[4];
  for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, "%02x ", bytes[i]);
    text += pair;
  }
  return text;
}

// A 10-byte frame the decoder ignores, told apart by its fill byte.
Bytes ten(std::uint8_t fill) { return make_frame(0x07, 10, fill); }

class RawScreenTest : public DatadispFixture {
 protected:
  const std::string blank_view_line = std::string(78, ' ');
  std::string view_line(int line) const { return text_at(line + 3, 2, 78); }
};

TEST_F(RawScreenTest, BuiltWithTheStatusLine) {
  key('3');
  run();
  EXPECT_NE(row(1).find(" --== RAW SERIAL DATA ==-- "), std::string::npos);
  EXPECT_NE(row(25).find(" F1/Ctrl F2/Pause F3/Clr F5/Data-Log F6/Raw-Log F9/Swap F10/Exit "),
            std::string::npos);
  EXPECT_EQ(text_at(2, 4, 14), " DATA LOG OFF ");
  EXPECT_EQ(attr(2, 2), context().attr(4));
}

TEST_F(RawScreenTest, TenByteFrame) {
  key('3');
  receive_later(qx::test::kTenByteFrame);
  receive_later(ten(1));
  run();
  EXPECT_EQ(view_line(0), "24 24 00 06 02 00 85 00 81 0a " + std::string(48, ' '));
  EXPECT_EQ(view_line(1), hex_line(ten(1), 0, 10) + std::string(48, ' '));  // index 1 next
  EXPECT_EQ(view_line(2), blank_view_line);
  EXPECT_EQ(attr(3, 2), context().attr(4));
}

// One byte more than a line holds: the first 26 fill 78 characters, and the last takes three on
// the next line, followed by 75 blanks.
TEST_F(RawScreenTest, TwentySevenByteFrame) {
  const Bytes frame = make_frame(0x07, 27, 0xAB);
  key('3');
  receive_later(frame);
  run();
  EXPECT_EQ(view_line(0), hex_line(frame, 0, 26));
  EXPECT_EQ(view_line(1), hex_line(frame, 26, 1) + std::string(75, ' '));
  EXPECT_EQ(view_line(2), blank_view_line);
}

TEST_F(RawScreenTest, WrapsFromLine21ToLine0) {
  key('3');
  for (int i = 0; i < 21; ++i) receive_later(ten(static_cast<std::uint8_t>(i)));
  run();
  EXPECT_EQ(view_line(20), hex_line(ten(20), 0, 10) + std::string(48, ' '));
  EXPECT_EQ(view_line(21), blank_view_line);  // the line index is 21
  receive(ten(21));  // ends on line 21 and blanks line 0
  run();
  EXPECT_EQ(view_line(21), hex_line(ten(21), 0, 10) + std::string(48, ' '));
  EXPECT_EQ(view_line(0), blank_view_line);
  // Frame 1 is still there: a new frame blanks one line ahead, not the whole older view.
  EXPECT_EQ(view_line(1), hex_line(ten(1), 0, 10) + std::string(48, ' '));
  receive(ten(22));
  run();
  EXPECT_EQ(view_line(0), hex_line(ten(22), 0, 10) + std::string(48, ' '));
  EXPECT_EQ(view_line(1), blank_view_line);
}

TEST_F(RawScreenTest, F3ClearsTheViewAndStartsAtTheTop) {
  key('3');
  for (int i = 0; i < 5; ++i) receive_later(ten(static_cast<std::uint8_t>(i)));
  run();
  key(key::kF3);
  run();
  for (int line = 0; line < 22; ++line) EXPECT_EQ(view_line(line), blank_view_line) << line;
  EXPECT_EQ(attr(5, 10), context().attr(4));  // the colours stay
  EXPECT_EQ(text_at(25, 2, 3), row(25).substr(1, 3));  // the key bar is kept
  receive(ten(9));
  run();
  EXPECT_EQ(view_line(0), hex_line(ten(9), 0, 10) + std::string(48, ' '));
}

TEST_F(RawScreenTest, StandsStillWhilePausedAndRestartsWhenBuiltAgain) {
  key('3');
  receive_later(ten(1));
  key(key::kF2);  // pause: no frame is read
  receive_later(ten(2));
  run();
  EXPECT_EQ(view_line(0), blank_view_line);
  key(key::kF2);  // resume: both frames are read
  run();
  EXPECT_EQ(view_line(0), hex_line(ten(1), 0, 10) + std::string(48, ' '));
  EXPECT_EQ(view_line(1), hex_line(ten(2), 0, 10) + std::string(48, ' '));
  keys({'1', '3'});
  run();
  EXPECT_EQ(view_line(0), blank_view_line);
  receive(ten(3));
  run();
  EXPECT_EQ(view_line(0), hex_line(ten(3), 0, 10) + std::string(48, ' '));
}

}  // namespace
}  // namespace qx::datadisp::testing
