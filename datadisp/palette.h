// The eight palette entries that colour every screen of the monitor, chosen by the display mode.
#pragma once

#include <array>

namespace qx::datadisp {

struct Palette {
  // entry[1..8]; entry[0] is unused. All 0 until set_palette first runs.
  std::array<int, 9> entry{};
  int operator[](int index) const { return entry.at(static_cast<std::size_t>(index)); }
};

// Attribute bits beside the palette: blinking text, and the light red foreground.
inline constexpr int kBlinkBit = 0x80;
inline constexpr int kLightRed = 0x0C;

// Fills the eight entries for display mode 0 (colour) or 1 (monochrome); any other mode leaves
// them as they are.
void set_palette(Palette& palette, int display_mode);

}  // namespace qx::datadisp
