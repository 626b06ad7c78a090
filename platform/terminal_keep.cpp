#include "terminal_keep.h"

#include <curses.h>

#include "cp437.h"
#include "terminal_glyphs.h"

namespace qx {
namespace {

bool usable(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<const char*>(-1);
}

void append_cap(std::string& out, const char* name) {
  const char* value = tigetstr(name);
  if (usable(value)) out += value;
}

void append_cap(std::string& out, const char* name, int arg) {
  const char* value = tigetstr(name);
  if (!usable(value)) return;
  const char* text = tiparm(value, arg);
  if (text != nullptr) out += text;
}

// `count` moves by the parameterised capability, else by its one-step form.
void append_moves(std::string& out, const char* many, const char* one, int count) {
  if (count <= 0) return;
  if (usable(tigetstr(many))) {
    append_cap(out, many, count);
    return;
  }
  for (int i = 0; i < count; ++i) append_cap(out, one);
}

void append_style(std::string& out, const CellStyle& style, ColorDepth depth) {
  append_cap(out, "sgr0");
  if (style.bold) append_cap(out, "bold");
  if (style.blink) append_cap(out, "blink");
  if (style.reverse) append_cap(out, "rev");
  if (depth == ColorDepth::kMonochrome) return;
  const PairColors colours = pair_colors(depth, style.pair);
  append_cap(out, "setaf", colours.foreground);
  append_cap(out, "setab", colours.background);
}

void append_glyph(std::string& out, std::uint8_t ch, bool utf8) {
  const char32_t unicode = cp437_to_unicode(ch);
  if (utf8) {
    append_utf8(out, unicode);
    return;
  }
  const chtype glyph = narrow_glyph(unicode);
  const char text = static_cast<char>(glyph & A_CHARTEXT);
  if ((glyph & A_ALTCHARSET) == 0) {
    out += text;
    return;
  }
  append_cap(out, "smacs");
  out += text;
  append_cap(out, "rmacs");
}

}  // namespace

std::string kept_screen_text(const ScreenCells& cells, const KeptScreenLayout& layout) {
  std::string out = "\r";
  // The line-drawing set may need enabling again on the shell's screen.
  if (!layout.utf8) append_cap(out, "enacs");
  for (int row = 1; row <= kScreenRows; ++row) {
    // On a terminal that wraps by itself, a character in the last column of the last row
    // would scroll the screen: that one cell is left out.
    const int last_col =
        layout.wraps_itself && row == kScreenRows ? kScreenCols - 1 : kScreenCols;
    bool styled = false;
    CellStyle current;
    for (int col = 1; col <= last_col; ++col) {
      const Cell cell = cells[cell_index(row, col)];
      const CellStyle style = style_for(cell.attr, layout.depth);
      if (!styled || style != current) {
        append_style(out, style, layout.depth);
        current = style;
        styled = true;
      }
      append_glyph(out, cell.ch, layout.utf8);
    }
    // Plain attributes before the line ends, so no colour spills into a scrolled-in line.
    append_cap(out, "sgr0");
    if (row < kScreenRows && !layout.wraps_itself) out += "\r\n";
  }
  out += '\r';
  append_moves(out, "cuu", "cuu1", kScreenRows - layout.cursor_row);
  append_moves(out, "cuf", "cuf1", layout.cursor_col - 1);
  return out;
}

}  // namespace qx
