// Any bytes as "logs.dat": only whole words within the 36 items are taken, and what was read
// is saved as 72 bytes of 01 00 / 00 00 that read back to the same selection.
#include <cstddef>
#include <cstdint>
#include <span>

#include "log_config_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qx::datadisp;
  LogConfig config;
  const int covered = parse_log_config(std::span<const std::uint8_t>(data, size), config);
  if (covered < 0 || covered > kLogConfigItems || static_cast<std::size_t>(covered) > size / 2) {
    __builtin_trap();
  }
  const auto bytes = encode_log_config(config);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] > (i % 2 == 0 ? 1 : 0)) __builtin_trap();
  }
  LogConfig again;
  if (parse_log_config(bytes, again) != kLogConfigItems) __builtin_trap();
  for (std::size_t i = 0; i < config.item.size(); ++i) {
    if ((again.item[i] != 0) != (config.item[i] != 0)) __builtin_trap();
  }
  return 0;
}
