#include <gtest/gtest.h>

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "terminal_console.h"
#include "terminal_keys.h"
#include "terminal_style.h"

namespace qx {
namespace {

TEST(TerminalStyle, MonochromeDecision) {
  struct Row {
    const char* legend;
    const char* term;
    const char* no_color;
    int colors;
    bool mono;
  };
  for (const Row& row : {
           Row{"colour xterm", "xterm-256color", nullptr, 256, false},
           Row{"8 colours", "screen", nullptr, 8, false},
           Row{"NO_COLOR set", "xterm-256color", "1", 256, true},
           Row{"NO_COLOR empty counts as unset", "xterm-256color", "", 256, false},
           Row{"no colours", "vt100", nullptr, -1, true},
           Row{"two colours", "vt220", nullptr, 2, true},
           Row{"dumb", "dumb", nullptr, 8, true},
           Row{"no TERM", "", nullptr, 8, true},
       }) {
    SCOPED_TRACE(row.legend);
    EXPECT_EQ(decide_monochrome(row.term, row.no_color, row.colors), row.mono);
  }
  EXPECT_EQ(decide_depth(false, 256, 65536), ColorDepth::kSixteen);
  EXPECT_EQ(decide_depth(false, 8, 64), ColorDepth::kEight);
  EXPECT_EQ(decide_depth(false, 16, 64), ColorDepth::kEight);
  EXPECT_EQ(decide_depth(false, 8, 16), ColorDepth::kMonochrome);
  EXPECT_EQ(decide_depth(true, 256, 65536), ColorDepth::kMonochrome);
}

TEST(TerminalStyle, PcColoursInTerminalOrder) {
  // PC: black blue green cyan red magenta brown grey; terminal: black red green yellow blue ...
  const int expected[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(terminal_color(pc), expected[pc]) << pc;
}

TEST(TerminalStyle, EveryAttributeHasItsOwnPairWithTheRightColours) {
  for (ColorDepth depth : {ColorDepth::kSixteen, ColorDepth::kEight}) {
    for (int attr = 0; attr < 256; ++attr) {
      SCOPED_TRACE(attr);
      const CellStyle style = style_for(static_cast<std::uint8_t>(attr), depth);
      ASSERT_GE(style.pair, 0);
      ASSERT_LT(style.pair, pair_count(depth));
      EXPECT_EQ(style.blink, (attr & 0x80) != 0);
      EXPECT_FALSE(style.reverse);
      const int fg = attr & 15;
      const int bg = (attr >> 4) & 7;
      if (style.pair == 0) {
        EXPECT_EQ(fg & (depth == ColorDepth::kEight ? 7 : 15), 7);
        EXPECT_EQ(bg, 0);
        continue;
      }
      const PairColors colours = pair_colors(depth, style.pair);
      EXPECT_EQ(colours.background, terminal_color(bg));
      if (depth == ColorDepth::kSixteen) {
        EXPECT_EQ(colours.foreground, terminal_color(fg) + (fg >= 8 ? 8 : 0));
        EXPECT_FALSE(style.bold);
      } else {
        EXPECT_EQ(colours.foreground, terminal_color(fg));
        EXPECT_EQ(style.bold, fg >= 8);  // bright foregrounds as bold on 8 colours
      }
    }
  }
  EXPECT_EQ(style_for(0x07, ColorDepth::kSixteen).pair, 0);
  EXPECT_NE(style_for(0x4F, ColorDepth::kSixteen).pair, style_for(0x47, ColorDepth::kSixteen).pair);
}

TEST(TerminalStyle, MonochromeKeepsHighlightsVisible) {
  struct Row {
    std::uint8_t attr;
    CellStyle style;
  };
  for (const Row& row : {
           Row{0x07, {0, false, false, false}},
           Row{0x0F, {0, true, false, false}},
           Row{0x70, {0, false, false, true}},  // menu highlight: reverse video
           Row{0xF0, {0, false, true, true}},   // the fatal box frame
           Row{0x4F, {0, true, false, false}},
           Row{0x1E, {0, true, false, false}},
           Row{0x30, {0, false, false, true}},
           Row{0x87, {0, false, true, false}},
       }) {
    SCOPED_TRACE(row.attr);
    EXPECT_EQ(style_for(row.attr, ColorDepth::kMonochrome), row.style);
  }
}

TEST(TerminalKeys, TerminalKeysBecomePcCodes) {
  struct Row {
    const char* legend;
    TerminalInput input;
    bool alt;
    std::uint16_t code;
  };
  for (const Row& row : {
           Row{"F1", {true, KEY_F(1)}, false, 0x3B00},
           Row{"F10", {true, KEY_F(10)}, false, 0x4400},
           Row{"F12", {true, KEY_F(12)}, false, 0x8600},
           Row{"Shift+F1", {true, KEY_F(13)}, false, 0x5400},
           Row{"Ctrl+F1", {true, KEY_F(25)}, false, 0x5E00},
           Row{"Alt+F1 by Esc", {true, KEY_F(1)}, true, 0x6800},
           Row{"Alt+F1 as F49", {true, KEY_F(49)}, false, 0x6800},
           Row{"Up", {true, KEY_UP}, false, 0x4800},
           Row{"Down", {true, KEY_DOWN}, false, 0x5000},
           Row{"Left", {true, KEY_LEFT}, false, 0x4B00},
           Row{"Right", {true, KEY_RIGHT}, false, 0x4D00},
           Row{"PgUp", {true, KEY_PPAGE}, false, 0x4900},
           Row{"PgDn", {true, KEY_NPAGE}, false, 0x5100},
           Row{"Home", {true, KEY_HOME}, false, 0x4700},
           Row{"End", {true, KEY_END}, false, 0x4F00},
           Row{"Ins", {true, KEY_IC}, false, 0x5200},
           Row{"Del", {true, KEY_DC}, false, 0x5300},
           Row{"Backspace key", {true, KEY_BACKSPACE}, false, 0x0E08},
           Row{"keypad Enter", {true, KEY_ENTER}, false, 0x1C0D},
           Row{"Shift+Tab", {true, KEY_BTAB}, false, 0x0F00},
           Row{"unknown key", {true, KEY_MOUSE}, false, 0},
           Row{"DEL byte", {false, 0x7F}, false, 0x0E08},
           Row{"BS byte", {false, 0x08}, false, 0x0E08},
           Row{"Enter", {false, '\r'}, false, 0x1C0D},
           Row{"Tab", {false, '\t'}, false, 0x0F09},
           Row{"Esc", {false, 0x1B}, false, 0x011B},
           Row{"a", {false, 'a'}, false, 0x1E61},
           Row{"Alt+n", {false, 'n'}, true, 0x3100},
           Row{"Alt+N", {false, 'N'}, true, 0x3100},
           Row{"Alt+2", {false, '2'}, true, 0x7900},
           Row{"Alt+! has no code", {false, '!'}, true, 0},
           Row{"Alt+Up", {true, KEY_UP}, true, 0x9800},
           Row{"typed e acute", {false, 0xE9}, false, 0x0082},
           Row{"typed degree", {false, 0xB0}, false, 0x00F8},
           Row{"typed euro: dropped", {false, 0x20AC}, false, 0},
           Row{"typed arrow glyph: dropped", {false, 0x2192}, false, 0},
       }) {
    SCOPED_TRACE(row.legend);
    EXPECT_EQ(pc_key_from_terminal(row.input, row.alt), row.code);
  }
}

// The console on a pseudo-terminal: what it writes and how it reads keys.
class PtyConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_file_ = std::fopen(ptsname(master_), "r+");
    ASSERT_NE(slave_file_, nullptr);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(fileno(slave_file_), TIOCSWINSZ, &size);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("NO_COLOR");
  }
  void TearDown() override {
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
  EXPECT_EQ(console_->depth(), ColorDepth::kSixteen);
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
  type("\x7f\x08\r\t");
  EXPECT_EQ(console_->key_read(), 0x0E08);
  EXPECT_EQ(console_->key_read(), 0x0E08);
  EXPECT_EQ(console_->key_read(), 0x1C0D);
  EXPECT_EQ(console_->key_read(), 0x0F09);
  type("\x1b");  // Esc alone: known after the escape delay
  EXPECT_EQ(console_->key_read(), 0x011B);
  type("\xc3\xa9");  // a typed e acute arrives as CP437 0x82
  EXPECT_EQ(console_->key_read(), 0x0082);
  type("z");
  for (int i = 0; i < 100 && console_->key_ready() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(console_->key_ready(), 0x2C7A);
  EXPECT_EQ(console_->key_ready(), 0x2C7A);  // still waiting
  EXPECT_EQ(console_->key_read(), 0x2C7A);
}

TEST_F(PtyConsole, WaitWakesOnTheOtherDescriptorAndTimesOut) {
  start("xterm-256color");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const auto start_time = std::chrono::steady_clock::now();
  console_->wait_for_input(fds[0], 30);
  EXPECT_GE(std::chrono::steady_clock::now() - start_time, std::chrono::milliseconds(25));
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  console_->wait_for_input(fds[0], -1);  // returns at once: readable
  EXPECT_EQ(console_->key_ready(), 0);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PtyConsole, EightColourTerminalAndMonochrome) {
  start("screen");
  EXPECT_EQ(console_->depth(), ColorDepth::kEight);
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
  raise(SIGWINCH);
  console_->refresh();
  EXPECT_NE(drain().find(TerminalConsole::kTooSmallText), std::string::npos);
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

}  // namespace
}  // namespace qx
