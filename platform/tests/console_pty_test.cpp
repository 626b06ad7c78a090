/*
 * Runs the real terminal console against a pseudo-terminal. The test holds the master side and
 * plays the user and the screen: it types bytes there and reads back what the console sent, while
 * the console uses the slave side as its input and output. A test sets the environment first, then
 * calls start, and usually drains the start-up output so that later checks see only what the step
 * under test wrote. The expected byte strings are those of the terminfo entries named in start.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "signals.h"
#include "terminal_console.h"

namespace qx {
namespace {

// The console on a pseudo-terminal: what it writes and how it reads keys.
class PtyConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps this open from making the pseudo-terminal the controlling terminal of the
    // test process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_file_ = std::fopen(ptsname(master_), "r+");
    ASSERT_NE(slave_file_, nullptr);
    winsize size{};
    // The size must be in place before start, as a smaller terminal gets the too-small note
    // instead of the screen.
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(fileno(slave_file_), TIOCSWINSZ, &size);
    // The default for the tests is UTF-8 with colours; a test that wants something else changes
    // the environment before it calls start.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("NO_COLOR");
  }
  void TearDown() override {
    // The console was given slave_file_, so it has to go before the stream is closed.
    console_.reset();
    if (slave_file_ != nullptr) std::fclose(slave_file_);
    if (master_ >= 0) close(master_);
    unsetenv("LC_ALL");
  }
  void start(const char* term) {
    TerminalOptions options;
    options.in = slave_file_;
    options.out = slave_file_;
    options.term = term;
    console_ = std::make_unique<TerminalConsole>(options);
  }
  // Everything the console wrote, read until it has been quiet for a moment.
  std::string drain() {
    std::string out;
    char buffer[4096];
    pollfd fd{master_, POLLIN, 0};
    // 100 ms without output counts as the end, so each drain costs at least that long unless the
    // read fails.
    while (poll(&fd, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master_ = -1;
  std::FILE* slave_file_ = nullptr;
  std::unique_ptr<TerminalConsole> console_;
};

TEST_F(PtyConsole, DrawsCp437AsUnicodeAndSendsOnlyChanges) {
  start("xterm-256color");
  EXPECT_FALSE(console_->monochrome());
  // There is no deeper level than this: decide_depth asks for at least 16 colours and 128 pairs,
  // which 256 colours satisfy.
  EXPECT_EQ(console_->depth(), ColorDepth::kSixteen);
  // The four cells share one attribute and lie side by side, so their characters arrive as one
  // unbroken string without control strings between them.
  console_->put_cell(1, 1, Cell{0xC9, 0x1F});
  console_->put_cell(1, 2, Cell{0xCD, 0x1F});
  console_->put_cell(1, 3, Cell{0xF8, 0x1F});
  console_->put_cell(1, 4, Cell{0xDB, 0x1F});
  console_->refresh();
  const std::string first = drain();
  EXPECT_NE(first.find("\u2554\u2550\u00B0\u2588"), std::string::npos);

  console_->refresh();  // nothing changed: nothing but, at most, cursor positioning
  EXPECT_LT(drain().size(), 16u);

  console_->put_cell(10, 40, Cell{'Q', 0x1F});
  console_->refresh();
  const std::string change = drain();
  EXPECT_NE(change.find('Q'), std::string::npos);
  EXPECT_EQ(change.find("\u2554"), std::string::npos);  // the unchanged row is not resent
}

TEST_F(PtyConsole, WithoutUtf8TheLineDrawingSetStandsIn) {
  // Replaces the UTF-8 locale of SetUp and has to come before start; TearDown removes it again.
  setenv("LC_ALL", "C", 1);
  start("xterm-256color");
  console_->put_cell(1, 1, Cell{0xC9, 0x07});  // double corner: the line-drawing corner
  console_->put_cell(1, 2, Cell{0x82, 0x07});  // e acute: no such glyph
  console_->put_cell(1, 3, Cell{'k', 0x07});
  console_->refresh();
  const std::string out = drain();
  // xterm's smacs, the corner ('l' in the line-drawing set), rmacs.
  const std::size_t on = out.find("\x1b(0");
  ASSERT_NE(on, std::string::npos) << testing::PrintToString(out);
  const std::size_t off = out.find("\x1b(B", on);
  ASSERT_NE(off, std::string::npos);
  // The corner is the only cell drawn from the line-drawing set, so its letter is the last byte
  // before the set is switched off.
  EXPECT_EQ(out[off - 1], 'l');
  EXPECT_NE(out.find("?k"), std::string::npos);
  EXPECT_EQ(out.find("\u2554"), std::string::npos);
}

TEST_F(PtyConsole, KeysFromTheTerminal) {
  start("xterm-256color");
  console_->refresh();
  drain();
  type("\x1bOP");  // F1
  EXPECT_EQ(console_->key_read(), 0x3B00);
  type("\x1b[A");  // Up
  EXPECT_EQ(console_->key_read(), 0x4800);
  type("\x1b[6~");  // PgDn
  EXPECT_EQ(console_->key_read(), 0x5100);
  type("\x1bn");  // Alt+n
  EXPECT_EQ(console_->key_read(), 0x3100);
  // Four keys in one write must come out singly and in order, and both DEL and BS count as
  // Backspace.
  type("\x7f\x08\r\t");
  EXPECT_EQ(console_->key_read(), 0x0E08);
  EXPECT_EQ(console_->key_read(), 0x0E08);
  EXPECT_EQ(console_->key_read(), 0x1C0D);
  EXPECT_EQ(console_->key_read(), 0x0F09);
  // Nothing may be typed until this read returns, because a byte right behind the Escape would
  // make it an Alt key.
  type("\x1b");  // Esc alone: known after the escape delay
  EXPECT_EQ(console_->key_read(), 0x011B);
  type("\xc3\xa9");  // a typed e acute arrives as CP437 0x82
  EXPECT_EQ(console_->key_read(), 0x0082);
  type("z");
  // key_ready does not wait, so the test allows the byte up to about half a second (100 times 5
  // ms) to arrive.
  for (int i = 0; i < 100 && console_->key_ready() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(console_->key_ready(), 0x2C7A);
  EXPECT_EQ(console_->key_ready(), 0x2C7A);  // still waiting
  EXPECT_EQ(console_->key_read(), 0x2C7A);
}

TEST_F(PtyConsole, KeyReadShowsWhatWasDrawnAlsoWhenAKeyIsWaiting) {
  start("xterm-256color");
  console_->refresh();
  drain();
  type("z");
  for (int i = 0; i < 100 && console_->key_ready() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Empties the output after the key is known to be waiting, so a Q seen later can only come from
  // the key_read below.
  drain();
  console_->put_cell(5, 5, Cell{'Q', 0x07});
  EXPECT_EQ(console_->key_read(), 0x2C7A);
  EXPECT_NE(drain().find('Q'), std::string::npos);
}

TEST_F(PtyConsole, WaitWakesOnTheOtherDescriptorAndTimesOut) {
  start("xterm-256color");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto start_time = std::chrono::steady_clock::now();
  console_->wait_for_input(fds[0], 30);
  // The wait is asked for 30 ms; the 5 ms less leaves room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start_time, std::chrono::milliseconds(25));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  console_->wait_for_input(fds[0], -1);  // returns at once: readable
  // The byte in the pipe ends the wait but is not taken for a key.
  EXPECT_EQ(console_->key_ready(), 0);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PtyConsole, EightColourTerminalAndMonochrome) {
  start("screen");
  EXPECT_EQ(console_->depth(), ColorDepth::kEight);
  // Without this, start would build the second console while the first still exists, since the
  // assignment frees the old one only after the new one is made.
  console_.reset();
  setenv("NO_COLOR", "1", 1);
  start("xterm-256color");
  EXPECT_TRUE(console_->monochrome());
  EXPECT_EQ(console_->depth(), ColorDepth::kMonochrome);
  unsetenv("NO_COLOR");
}

TEST_F(PtyConsole, SmallTerminalShowsTheNoteAndRedrawsWhenBigAgain) {
  start("xterm-256color");
  console_->put_cell(1, 1, Cell{'A', 0x07});
  console_->refresh();
  drain();
  winsize size{};
  size.ws_row = 20;
  size.ws_col = 60;
  ioctl(fileno(slave_file_), TIOCSWINSZ, &size);
  // The kernel sends SIGWINCH to the foreground process group of the resized terminal, which need
  // not include the test, so it is raised by hand.
  raise(SIGWINCH);
  console_->refresh();
  EXPECT_NE(drain().find(TerminalConsole::kTooSmallText), std::string::npos);
  // The cell is stored although it is not shown, which is why the redraw further down contains AB.
  console_->put_cell(1, 2, Cell{'B', 0x07});
  console_->refresh();
  EXPECT_EQ(drain().find('B'), std::string::npos);  // nothing drawn while too small

  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(fileno(slave_file_), TIOCSWINSZ, &size);
  raise(SIGWINCH);
  console_->refresh();
  const std::string redraw = drain();
  EXPECT_NE(redraw.find("AB"), std::string::npos);  // the whole screen again
}

TEST_F(PtyConsole, RestoreLeavesTheProgramScreen) {
  start("xterm-256color");
  // Hides the cursor so that restore has something to undo.
  console_->show_cursor(false);
  console_->refresh();
  drain();
  console_->restore();
  const std::string out = drain();
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);  // rmcup of xterm
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);    // cursor shown again
  console_->restore();  // twice is harmless
  EXPECT_THROW(console_->key_read(), std::logic_error);
}

TEST_F(PtyConsole, ATerminalThatGoesAwayEndsTheWaitAsAHangup) {
  start("xterm-256color");
  console_->refresh();
  drain();
  close(master_);  // the terminal window closed; no SIGHUP reaches a program outside its session
  // Keeps TearDown from closing the same descriptor number again.
  master_ = -1;
  try {
    console_->key_read();
    ADD_FAILURE() << "key_read returned";
  } catch (const SignalExit& e) {
    EXPECT_EQ(e.signal, SIGHUP);
  }
  // The pending signal is shared by the whole process and would otherwise carry over to later
  // tests.
  clear_pending_signal();
}

TEST_F(PtyConsole, KeptScreenIsPrintedOnTheShellScreenWithTheCursorWhereTheProgramSetIt) {
  termios shell{};
  // Taken before start changes the terminal modes, for the comparison at the end.
  tcgetattr(fileno(slave_file_), &shell);
  start("xterm-256color");
  console_->put_cell(1, 1, Cell{0xC9, 0x1F});
  console_->put_cell(1, 2, Cell{'x', 0x1F});
  console_->put_cell(25, 80, Cell{0xDB, 0x70});
  console_->refresh();
  console_->put_cell(2, 1, Cell{'L', 0x07});  // never refreshed: still part of the last screen
  console_->set_cursor(3, 5);
  console_->show_cursor(false);
  console_->refresh();
  drain();
  // Has to be set before restore, which does the printing.
  console_->keep_screen_on_exit(true);
  console_->restore();
  const std::string out = drain();
  const std::size_t left = out.find("\x1b[?1049l");  // back on the shell's screen first
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // cursor shown again
  // Only the part from the switch back to the shell's screen counts, as anything earlier went to
  // the program's own screen.
  const std::string kept = out.substr(left);
  // Row 1 in its colours (bright white on blue), the rows joined by CR LF, the last cell.
  EXPECT_NE(kept.find("\x1b[97m\x1b[44m\u2554x"), std::string::npos);
  // Attribute 0x07 is written out as colours 37 and 40 after a reset, not left to the shell's
  // default colours.
  EXPECT_NE(kept.find("\r\n\x1b(B\x1b[m\x1b[37m\x1b[40mL"), std::string::npos);
  EXPECT_NE(kept.find("\x1b[30m\x1b[47m\u2588"), std::string::npos);
  std::size_t line_ends = 0;
  for (std::size_t at = 0; (at = kept.find("\r\n", at)) != std::string::npos; at += 2) {
    ++line_ends;
  }
  // 25 rows have 24 joins; a line end after the last row would scroll the screen by one more line.
  EXPECT_EQ(line_ends, 24u);
  // Then up from row 25 to row 3 and right to column 5, with plain attributes.
  const std::string tail = "\x1b(B\x1b[m\r\x1b[22A\x1b[4C";
  // 25 - 3 = 22 rows up, and 4 columns right of column 1 is column 5. The size check comes first
  // because the subtraction below would wrap round on a shorter string.
  ASSERT_GE(kept.size(), tail.size());
  EXPECT_EQ(kept.substr(kept.size() - tail.size()), tail);

  termios after{};
  tcgetattr(fileno(slave_file_), &after);
  EXPECT_EQ(after.c_lflag, shell.c_lflag);
  EXPECT_EQ(after.c_iflag, shell.c_iflag);
  EXPECT_EQ(after.c_oflag, shell.c_oflag);
}

TEST_F(PtyConsole, WithoutKeepingTheScreenNothingIsPrintedAfterLeaving) {
  start("xterm-256color");
  console_->put_cell(1, 1, Cell{0xC9, 0x1F});
  console_->refresh();
  drain();
  console_->restore();
  const std::string out = drain();
  const std::size_t left = out.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  // The corner was drawn on the program's screen, so the search starts where that screen was left.
  EXPECT_EQ(out.find("\u2554", left), std::string::npos);
}

}  // namespace
}  // namespace qx
