/*
 * Maps a Unicode character to one that ncurses can draw without a UTF-8 locale, by way of one
 * switch that folds similar shapes together. The ACS_ names are looked up in a table at run time,
 * and their values can carry A_ALTCHARSET, which the kept-screen text tests to switch character
 * sets.
 */
#include "terminal_glyphs.h"

namespace qx {

chtype narrow_glyph(char32_t ch) {
  // 0x7F and the control characters below 0x20 are not passed through; they end as '?'.
  if (ch >= 0x20 && ch < 0x7F) return static_cast<chtype>(ch);
  switch (ch) {
    case 0x2500: case 0x2550:
      return ACS_HLINE;
    case 0x2502: case 0x2551:
      return ACS_VLINE;
    // Corners that mix a single and a double line fold into the same glyph too.
    case 0x250C: case 0x2554: case 0x2552: case 0x2553:
      return ACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556:
      return ACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559:
      return ACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C:
      return ACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F:
      return ACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562:
      return ACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565:
      return ACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568:
      return ACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B:
      return ACS_PLUS;
    // Half blocks become whole ones.
    case 0x2588: case 0x2584: case 0x2580: case 0x258C: case 0x2590: case 0x25A0:
      return ACS_BLOCK;
    case 0x2591: case 0x2592: case 0x2593:
      return ACS_CKBOARD;
    case 0x00B0:
      return ACS_DEGREE;
    case 0x00B1:
      return ACS_PLMINUS;
    case 0x2191:
      return ACS_UARROW;
    case 0x2193:
      return ACS_DARROW;
    case 0x2190:
      return ACS_LARROW;
    case 0x2192:
      return ACS_RARROW;
    case 0x2264:
      return ACS_LEQUAL;
    case 0x2265:
      return ACS_GEQUAL;
    case 0x03C0:
      return ACS_PI;
    case 0x00B7: case 0x2219: case 0x2022:
      return ACS_BULLET;
    case 0x00A0:
      return ' ';
    default:
      return '?';
  }
}

}  // namespace qx
