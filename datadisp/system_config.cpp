#include "system_config.h"

namespace qx::datadisp {

std::int32_t baud_rate_of(int index) {
  switch (index) {
    case 0:
      return 1200;
    case 1:
      return 2400;
    case 2:
      return 4800;
    case 3:
      return 9600;
    default:
      // Only a damaged file could give another index, and parse_system_config refuses those;
      // the slowest rate is the start-up default.
      return 1200;
  }
}

std::optional<SystemConfig> parse_system_config(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3) return std::nullopt;
  if (bytes[0] > 1 || bytes[1] > 3 || bytes[2] > 1) return std::nullopt;
  SystemConfig config;
  config.display_mode = bytes[0];
  config.baud_index = bytes[1];
  config.comm_port = bytes[2];
  return config;
}

std::array<std::uint8_t, 3> encode_system_config(const SystemConfig& config) {
  return {static_cast<std::uint8_t>(config.display_mode),
          static_cast<std::uint8_t>(config.baud_index),
          static_cast<std::uint8_t>(config.comm_port)};
}

}  // namespace qx::datadisp
