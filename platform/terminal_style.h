// How a PC attribute byte shows on a terminal, and whether a terminal counts as monochrome.
// Pure functions (no terminal needed), so the choices are tested with plain values.
#pragma once

#include <cstdint>
#include <string_view>

namespace qx {

enum class ColorDepth {
  kMonochrome,  // no colours: reverse, bold and blink only
  kEight,       // 8 colours: bright foregrounds as bold
  kSixteen,     // 16 colours or more
};

// NO_COLOR set to anything but an empty string, a terminal type that is empty or "dumb", or a
// terminal that reports fewer than 8 colours (`colors`, -1 when it says nothing) is monochrome.
bool decide_monochrome(std::string_view term, const char* no_color, int colors);

// The colour depth to draw with, from the terminal's colour and colour pair counts.
ColorDepth decide_depth(bool monochrome, int colors, int color_pairs);

// The terminal's colour number (black, red, green, yellow, blue, magenta, cyan, white) of a PC
// colour 0-7 (black, blue, green, cyan, red, magenta, brown, light grey).
int terminal_color(int pc_color);

struct CellStyle {
  int pair = 0;  // colour pair number; 0 is light grey on black
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The colour pairs a depth needs (pair numbers 1 .. count - 1), and the colours of one.
int pair_count(ColorDepth depth);
struct PairColors {
  int foreground;
  int background;
};
PairColors pair_colors(ColorDepth depth, int pair);

CellStyle style_for(std::uint8_t attr, ColorDepth depth);

}  // namespace qx
