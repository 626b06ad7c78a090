// The receive display and the log file: frames received while the operator types.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cdu_fixture.h"
#include "frame.h"
#include "receive_log.h"

namespace qx::cdu::testing {
namespace {

// A frame of `total` bytes with a right checksum: "$$", L, type 0x85, a counting body, LF.
std::vector<std::uint8_t> make_frame(std::size_t total) {
  // The length field counts what follows it, so it is total - 4, high byte first: 10 bytes give 00
  // 06 and 30 give 00 1a. The total must be at least 7, to hold "$$", the length, the type, the
  // checksum and LF.
  std::vector<std::uint8_t> frame(total, 0);
  frame[0] = frame[1] = '$';
  frame[2] = static_cast<std::uint8_t>((total - 4) >> 8);
  frame[3] = static_cast<std::uint8_t>(total - 4);
  frame[4] = 0x85;
  for (std::size_t i = 5; i + 2 < total; ++i) frame[i] = static_cast<std::uint8_t>(i);
  // The checksum slot is still zero here. For 10 bytes the result is 06 ^ 85 ^ 05 ^ 06 ^ 07 = 87
  // in hex.
  frame[total - 2] = frame_checksum(frame);
  frame[total - 1] = 0x0A;
  return frame;
}

std::string hex_of(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  std::string text;
  // Two digits, the blank and the terminating null fill the four characters. The text is built
  // here without hex_lines, so that the expected lines do not depend on the code under test.
  char digits[4];
  for (std::size_t i = from; i < to; ++i) {
    std::snprintf(digits, sizeof digits, "%02x ", bytes[i]);
    text += digits;
  }
  return text;
}

// The text must not be longer than 80, since the unsigned subtraction would wrap.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class CduReceive : public CduFixture {
 protected:
  // Frames arrive while the menu prompt waits; "0" lets wait_key drain them.
  void arrive(const std::vector<std::uint8_t>& bytes) {
    // The bytes are captured by copy because the action runs later, inside run_script, when a
    // temporary frame passed by the caller is gone.
    console_.push_action([this, bytes] { port_.feed(bytes); });
    type("0");
  }
  void start_log(const std::string& name) { type("8\r" + name + "\r"); }
};

TEST_F(CduReceive, FramesGiveLinesOfTwentySixBytesOnScreenAndInTheLog) {
  const std::string log = path("frames.log");
  start_log(log);
  const std::size_t sizes[] = {10, 26, 27, 30};
  std::vector<std::vector<std::uint8_t>> frames;
  for (const std::size_t size : sizes) {
    frames.push_back(make_frame(size));
    arrive(frames.back());
  }
  run_script();
  // 10 -> one line; 26 -> one of 78 characters; 27 -> 26 + 1; 30 -> 26 + 4.
  const std::vector<std::string> lines = {
      hex_of(frames[0], 0, 10),  hex_of(frames[1], 0, 26), hex_of(frames[2], 0, 26),
      hex_of(frames[2], 26, 27), hex_of(frames[3], 0, 26), hex_of(frames[3], 26, 30),
  };
  EXPECT_EQ(lines[0], "24 24 00 06 85 05 06 07 87 0a ");
  EXPECT_EQ(lines[1].size(), 78u);
  std::string expected_log;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row(10 + static_cast<int>(i)), padded(lines[i]));
    expected_log += lines[i] + "\r\n";
  }
  // The four frames give six lines, which fill rows 10 to 15.
  EXPECT_EQ(row(16), std::string(80, ' '));
  EXPECT_EQ(read_file(log), expected_log);
  EXPECT_TRUE(cdu_.logging());
  // The typing goes on where it was: the prompt line holds the four zeros.
  EXPECT_EQ(console_.cursor_row(), 7);
  // The four zeros typed from column 29 leave the cursor at 33, so showing frames has put it back
  // each time.
  EXPECT_EQ(console_.cursor_col(), 33);
}

TEST_F(CduReceive, TheAreaScrollsAndKeepsItsPosition) {
  std::vector<std::uint8_t> frame = make_frame(10);
  for (int i = 0; i < 17; ++i) {
    // The first body byte numbers the frame, so the rows show which ones are left after scrolling.
    frame[5] = static_cast<std::uint8_t>(i);
    // Cleared so that the checksum of the previous round cannot enter the new one.
    frame[8] = 0;
    frame[8] = frame_checksum(frame);
    arrive(frame);
  }
  run_script();
  // 17 lines in 16 rows: the first two have scrolled away and the last row is blank, waiting.
  EXPECT_EQ(row(10).substr(0, 18), "24 24 00 06 85 02 ");
  // The 17th frame has i = 16, shown as 10 in hex. It stands on row 24 because the area moves up
  // after a line is written, not before the next one.
  EXPECT_EQ(row(24).substr(0, 18), "24 24 00 06 85 10 ");
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(row(9), std::string(79, '\xCD') + " ");  // the top part never scrolls
}

TEST_F(CduReceive, BadFramesAndStrayBytesAreReportedNotShown) {
  const std::string log = path("bad.log");
  start_log(log);
  std::vector<std::uint8_t> bad = make_frame(10);
  // One flipped bit in the checksum byte is enough to have the frame refused.
  bad[8] ^= 0x01;
  arrive(bad);
  // Typing nothing here only records the error line as it stands after each arrival. The zeros are
  // never entered, so no menu choice changes that line in between.
  answers({});
  arrive({0x41, 0x42, 0xC3});
  answers({});
  arrive(make_frame(10));
  answers({});
  run_script();
  ASSERT_EQ(errors_.size(), 3u);
  EXPECT_EQ(errors_[0], "CHECKSUM ERROR");
  EXPECT_EQ(errors_[1], "CHECKSUM ERROR");  // strays are reported when the next '$' comes
  // The message gives the number of stray bytes and the last of them, c3. They are complete only
  // once the good frame starts, which is why the record before this one still shows the old error.
  EXPECT_EQ(errors_[2], "SPURIOUS CHARACTER(S) RECEIVED - 3 - c3");
  EXPECT_EQ(row(10), padded("24 24 00 06 85 05 06 07 87 0a "));
  EXPECT_EQ(row(11), std::string(80, ' '));
  EXPECT_EQ(read_file(log), "24 24 00 06 85 05 06 07 87 0a \r\n");
}

TEST_F(CduReceive, ALengthPastTheBufferIsDropped) {
  // The filler has no 0x24, so nothing in it looks like a new frame start. The good frame after it
  // must be recognised although the large one was thrown away.
  std::vector<std::uint8_t> huge(1100, 0x11);
  huge[0] = huge[1] = '$';
  huge[2] = 0x04;  // L = 1080: more than the 1024-byte frame buffer holds
  huge[3] = 0x38;
  arrive(huge);
  arrive(make_frame(10));
  run_script();
  EXPECT_EQ(row(10), padded("24 24 00 06 85 05 06 07 87 0a "));
  EXPECT_EQ(row(11), std::string(80, ' '));
}

TEST_F(CduReceive, CommandsSentAreNotShown) {
  type("7\r0\r");
  run_script();
  EXPECT_EQ(sent(), "24 24 00 04 06 00 02 0A");
  // Only received frames reach the display, so the area stays blank after a command has gone out.
  EXPECT_EQ(row(10), std::string(80, ' '));
}

TEST_F(CduReceive, LogIndicatorAndItsRemoval) {
  const std::string log = path("abc.log");
  start_log(log);
  answers({});
  type("8\r\r");  // item 8 again, no name: logging stops
  answers({});
  arrive(make_frame(10));
  run_script();
  std::string upper = log;
  // toupper is defined for unsigned char values and EOF only, hence the cast for a char that may
  // be negative.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper = " Logging to -> " + upper;
  ASSERT_EQ(prompts_.size(), 2u);
  EXPECT_FALSE(cdu_.logging());
  EXPECT_EQ(row(9), std::string(79, '\xCD') + " ");
  EXPECT_EQ(read_file(log), "");  // the frame came after logging stopped
  // Start again to look at the indicator itself.
  Rig rig;
  // The first part of the test has left the file behind, so the overwrite question comes up and
  // the final y answers it.
  rig.type("8\r" + log + "\ry");
  rig.answers({});
  rig.run_script();
  EXPECT_TRUE(rig.cdu_.logging());
  // The indicator is set against the right end of the separator, at column 79, and column 80 stays
  // blank.
  EXPECT_EQ(rig.row(9), std::string(79 - upper.size(), '\xCD') + upper + " ");
}

// The question takes a single key without Enter. Only y and Y overwrite, and everything else in
// the table, Enter and Escape included, keeps the file and leaves logging off.
TEST_F(CduReceive, AnExistingFileIsKeptUnlessTheAnswerIsYes) {
  struct Row {
    const char* legend;
    const char* answer;
    bool overwritten;
  };
  const Row rows[] = {
      {"n", "n", false},     {"Enter", "\r", false}, {"Escape", "\x1b", false}, {"N", "N", false},
      {"digit", "1", false}, {"y", "y", true},       {"Y", "Y", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.legend);
    Rig rig;
    const std::string log = rig.path("old.log");
    { std::ofstream(log) << "old lines\r\n"; }
    rig.type("8\r" + log + "\r");
    rig.answers({});
    rig.type(r.answer);
    rig.answers({});
    rig.run_script();
    ASSERT_EQ(rig.prompts_.size(), 2u);
    EXPECT_EQ(rig.prompts_[0], "FILE EXISTS SHOULD IT BE OVERWRITTEN?");
    EXPECT_EQ(rig.prompts_[1], "ENTER CHOICE:");
    EXPECT_EQ(rig.cdu_.logging(), r.overwritten);
    // Overwriting empties the file at once, before any frame has arrived.
    EXPECT_EQ(read_file(log), r.overwritten ? "" : "old lines\r\n");
  }
}

TEST_F(CduReceive, ALongNameShowsItsTail) {
  const std::string name = dir_.string() + "/" + std::string(50, 'a') + ".log";
  ASSERT_GT(name.size(), 64u);
  start_log(name);
  answers({});
  run_script();
  ASSERT_TRUE(cdu_.logging());
  // " Logging to -> " takes 15 of the 79 separator columns, so 64 are left for the name. The end
  // of the name is kept because that is where the file name stands.
  std::string tail = name.substr(name.size() - 64);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(row(9), " Logging to -> " + tail + " ");
  type("8\r\r");
  answers({});
  run_script();
  // A full-width indicator covers the whole separator, so stopping has to draw all 79 characters
  // again.
  EXPECT_EQ(row(9), std::string(79, '\xCD') + " ");
}

TEST_F(CduReceive, AFileThatCannotBeOpenedLeavesLoggingOff) {
  // The directory does not exist, so the open fails, and no indicator may be left on the
  // separator.
  start_log(path("nodir/x.log"));
  answers({});
  run_script();
  EXPECT_FALSE(cdu_.logging());
  EXPECT_EQ(errors_.back(), "COULD NOT OPEN LOG FILE FOR OUTPUT");
  EXPECT_EQ(row(9), std::string(79, '\xCD') + " ");
}

TEST_F(CduReceive, AFullDiskStopsLoggingAndSaysSo) {
  // /dev/full only through a link in the test's own directory, and only the device itself.
  struct stat st {};
  // lstat does not follow links, so a link standing at this path fails the check and the test is
  // skipped.
  if (::lstat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != 1 ||
      minor(st.st_rdev) != 7) {
    GTEST_SKIP() << "/dev/full is not the character device 1,7";
  }
  std::filesystem::create_symlink("/dev/full", path("full"));
  start_log(path("full"));  // it exists: the overwrite question comes first
  type("Y");
  std::string separator_while_logging;
  // Opening the device works and only writing to it fails, so the indicator must be seen before
  // the first frame arrives.
  console_.push_action([&] { separator_while_logging = row(9); });
  arrive(make_frame(10));
  answers({});
  run_script();
  std::string name = path("full");
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string indicator = " Logging to -> " + name;
  EXPECT_EQ(separator_while_logging, std::string(79 - indicator.size(), '\xCD') + indicator + " ");
  EXPECT_EQ(errors_.back(), "COULD NOT WRITE LOG FILE");
  EXPECT_FALSE(cdu_.logging());
  EXPECT_EQ(row(9), std::string(79, '\xCD') + " ");
  EXPECT_EQ(row(10), padded("24 24 00 06 85 05 06 07 87 0a "));  // still shown
  // Logging has to write through the link and not replace or remove it, and the device behind it
  // must still be there.
  EXPECT_TRUE(std::filesystem::is_symlink(path("full")));
  EXPECT_EQ(::lstat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A log stream that takes every write but fails its close, as a file on a device that fails
// to write back at the end would.
std::FILE* open_failing_close(const char*, const char*) {
  cookie_io_functions_t io{};
  // Reporting the full size as written lets writes and flushes succeed, so that the close is the
  // only step to fail.
  io.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
  io.close = [](void*) -> int {
    errno = EIO;
    return -1;
  };
  return fopencookie(nullptr, "w", io);
}

// Drives ReceiveLog directly, without the menu, because the failing stream is handed in through
// its constructor.
TEST(CduReceiveLog, AFailedCloseOfTheLogShowsItsMessage) {
  MemoryConsole console;
  CduScreen screen(console);
  // Draws the separator and the error line that the log changes and the checks below read.
  screen.draw();
  ReceiveLog log(screen, open_failing_close);
  ASSERT_TRUE(log.start("close.log"));
  // The indicator is 15 + 9 = 24 characters long, which leaves 55 of the 79 separator characters.
  EXPECT_EQ(trim_right(console.row_text(9)), std::string(55, '\xCD') + " Logging to -> CLOSE.LOG");
  log.on_frame(make_frame(10));
  ASSERT_TRUE(log.logging());
  // "Last Error: " takes columns 10 to 21, so the message starts at offset 21. It is still empty
  // here, which shows that the later message comes from the close and not from the write.
  EXPECT_EQ(trim_right(console.row_text(8).substr(21)), "");
  log.stop();
  EXPECT_FALSE(log.logging());
  EXPECT_EQ(trim_right(console.row_text(8).substr(21)), "COULD NOT WRITE LOG FILE");
  EXPECT_EQ(console.row_text(9), std::string(79, '\xCD') + " ");
}

}  // namespace
}  // namespace qx::cdu::testing
