/*
 * Two XOR sums: one steps over the sync pair, the other starts at offset 0.
 */
#include "frame.h"

namespace qx {

std::uint8_t frame_checksum(std::span<const std::uint8_t> frame) {
  std::uint8_t sum = 0;
  // Written as a sum because size() - 2 would wrap for a span under two bytes.
  for (std::size_t i = 2; i + 2 < frame.size(); ++i) sum ^= frame[i];
  return sum;
}

void append_checksum(std::span<std::uint8_t> buffer, std::size_t n) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum ^= buffer[i];
  buffer[n] = sum;
}

}  // namespace qx
