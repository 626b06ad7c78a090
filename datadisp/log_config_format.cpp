/*
 * Converts the log configuration flags from and to their file bytes; a flag of any non-zero value
 * is written as 1.
 */
#include "log_config_format.h"

#include <algorithm>

namespace qx::datadisp {

int parse_log_config(std::span<const std::uint8_t> bytes, LogConfig& config) {
  const std::size_t words = std::min<std::size_t>(bytes.size() / 2, kLogConfigItems);
  for (std::size_t i = 0; i < words; ++i) {
    // The shift binds before the OR: bytes 00 01 give 256, which still counts as selected.
    config.item[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
  return static_cast<int>(words);
}

std::array<std::uint8_t, kLogConfigFileBytes> encode_log_config(const LogConfig& config) {
  std::array<std::uint8_t, kLogConfigFileBytes> bytes{};
  for (std::size_t i = 0; i < kLogConfigItems; ++i) {
    bytes[2 * i] = config.item[i] != 0 ? 1 : 0;
  }
  return bytes;
}

}  // namespace qx::datadisp
