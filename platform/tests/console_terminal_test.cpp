/*
 * Checks how PC text-mode conventions are carried over to a curses terminal. One half turns a PC
 * attribute byte into a colour pair with bold, blink and reverse flags, after a colour depth has
 * been chosen from what the terminal offers. The other half turns terminal input into 16-bit PC
 * key codes. The tests pass plain values to free functions and do not start curses themselves, so
 * no terminal is needed.
 */
#include <gtest/gtest.h>

#include <curses.h>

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
  // One reason is enough for monochrome: a non-empty NO_COLOR, a missing or dumb TERM, or too few
  // colours. A count of -1 is what terminfo gives when the entry has no such number.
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
  // Each depth needs a pair for each foreground and background: 16 x 8 = 128 for sixteen colours,
  // 8 x 8 = 64 for eight. So 16 colours with 64 pairs drop to eight, and 8 colours with 16 pairs
  // drop to monochrome.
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
  // The PC has blue in bit 0 and red in bit 2, curses the reverse, so the mapping swaps these
  // bits: PC 1 (blue) becomes 4, PC 2 (green) stays 2.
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
      // Bits 0-3 are the foreground, bits 4-6 the background and bit 7 blink: 0x4F is foreground
      // 15 on background 4, not blinking.
      const int fg = attr & 15;
      const int bg = (attr >> 4) & 7;
      // Pair 0 is the terminal's default pair, so only grey on black may use it. At eight colours
      // the mask also admits 0x0F, because its brightness goes into bold and not into the pair.
      if (style.pair == 0) {
        EXPECT_EQ(fg & (depth == ColorDepth::kEight ? 7 : 15), 7);
        EXPECT_EQ(bg, 0);
        continue;
      }
      const PairColors colours = pair_colors(depth, style.pair);
      EXPECT_EQ(colours.background, terminal_color(bg));
      if (depth == ColorDepth::kSixteen) {
        // Bright colours are the second eight of the terminal: foreground 9 (bright blue) gives 4
        // + 8 = 12.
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
  // The style fields are pair, bold, blink, reverse. Without colours a bright foreground turns
  // bold and black on a coloured background turns reverse, so 0x30 is reversed while 0x1E is only
  // bold.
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
  // The flag in the input tells a curses key code from a typed character. In the result the high
  // byte is the PC scan code and the low byte the character, so 'a' is 0x1E with 0x61; 0 means no
  // key. Curses numbers shifted function keys in blocks of twelve, hence F13 for Shift+F1 and F49
  // for Alt+F1. Typed non-ASCII characters become code page 437 bytes with scan code 0.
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

}  // namespace
}  // namespace qx
