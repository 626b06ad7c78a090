/*
 * Copies one of two fixed nine-value tables over the caller's whole palette, slot 0 included, so
 * no entry of the earlier mode survives a switch.
 */
#include "palette.h"

namespace qx::datadisp {

void set_palette(Palette& palette, int display_mode) {
  static constexpr std::array<int, 9> kColour{0, 0x4F, 0x70, 0x1F, 0x1E, 0x0F, 0x0E, 0x70, 0x6E};
  static constexpr std::array<int, 9> kMonochrome{0, 0x0F, 0x70, 0x0F, 0x0F, 0x0F, 0x0F, 0x70, 0x0F};
  if (display_mode == 0) palette.entry = kColour;
  if (display_mode == 1) palette.entry = kMonochrome;
}

}  // namespace qx::datadisp
