#include "terminal_style.h"

#include <array>

namespace qx {
namespace {

constexpr std::array<int, 8> kTerminalColor = {0, 4, 2, 6, 1, 5, 3, 7};

// Rough brightness order of the PC colours 0-7 (black, blue, red, magenta, green, brown, cyan,
// grey); bright colours rank above all of them.
constexpr std::array<int, 8> kBrightness = {0, 1, 4, 6, 2, 3, 5, 7};

int brightness(int pc_color) {
  return pc_color >= 8 ? 8 + kBrightness[pc_color - 8] : kBrightness[pc_color];
}

// Pair numbers are the colour combination with light grey on black swapped to 0, the pair
// the terminal's default colours are set to.
int pair_of(int index) { return index ^ 7; }

}  // namespace

bool decide_monochrome(std::string_view term, const char* no_color, int colors) {
  if (no_color != nullptr && no_color[0] != '\0') return true;
  if (term.empty() || term == "dumb") return true;
  return colors < 8;
}

ColorDepth decide_depth(bool monochrome, int colors, int color_pairs) {
  if (monochrome) return ColorDepth::kMonochrome;
  if (colors >= 16 && color_pairs >= 128) return ColorDepth::kSixteen;
  if (colors >= 8 && color_pairs >= 64) return ColorDepth::kEight;
  return ColorDepth::kMonochrome;
}

int terminal_color(int pc_color) { return kTerminalColor[pc_color & 7]; }

int pair_count(ColorDepth depth) {
  switch (depth) {
    case ColorDepth::kSixteen:
      return 128;
    case ColorDepth::kEight:
      return 64;
    case ColorDepth::kMonochrome:
      break;
  }
  return 0;
}

PairColors pair_colors(ColorDepth depth, int pair) {
  const int index = pair_of(pair);
  if (depth == ColorDepth::kSixteen) {
    const int fg = index & 15;
    return {terminal_color(fg) + (fg >= 8 ? 8 : 0), terminal_color(index >> 4)};
  }
  return {terminal_color(index & 7), terminal_color(index >> 3)};
}

CellStyle style_for(std::uint8_t attr, ColorDepth depth) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  CellStyle style;
  style.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColorDepth::kSixteen:
      style.pair = pair_of(bg * 16 + fg);
      break;
    case ColorDepth::kEight:
      style.pair = pair_of(bg * 8 + (fg & 7));
      style.bold = fg >= 8;
      break;
    case ColorDepth::kMonochrome:
      // A light background on a darker foreground (a highlighted item, 0x70) is reverse video.
      style.reverse = brightness(bg) > brightness(fg);
      style.bold = fg >= 8;
      break;
  }
  return style;
}

}  // namespace qx
