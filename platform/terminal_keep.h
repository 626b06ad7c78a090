// The program's last screen written out as plain terminal output, for a program that leaves
// its screen in place when it ends (as a PC program did): after the terminal is back on the
// shell's screen, the 25 rows are printed where the shell's cursor is (scrolling the shell's
// lines up like any output) in the same characters and colours, and the cursor is moved back
// up to the cell where the program left it. Uses the terminfo entry of the started ncurses
// terminal for the control strings.
#pragma once

#include <string>

#include "console.h"
#include "terminal_style.h"

namespace qx {

struct KeptScreenLayout {
  ColorDepth depth = ColorDepth::kMonochrome;
  bool utf8 = true;
  // The terminal wraps by itself after a character in its last column (automatic margins
  // without the delayed wrap), so rows of a terminal exactly 80 columns wide need no CR LF.
  bool wraps_itself = false;
  int cursor_row = 1;
  int cursor_col = 1;
};

std::string kept_screen_text(const ScreenCells& cells, const KeptScreenLayout& layout);

}  // namespace qx
