// Code page 437 on a terminal whose locale is not UTF-8: ASCII as it is, lines, tees and
// corners (single and double alike) from the terminal's line-drawing set, blocks, shades,
// arrows and a few signs likewise, anything else as '?'. Needs a started ncurses screen (the
// line-drawing set is known only then).
#pragma once

#include <curses.h>

namespace qx {

chtype narrow_glyph(char32_t ch);

}  // namespace qx
