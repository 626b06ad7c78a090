// Any bytes as "rxdisp.cfg": either the three settings, each in its range, or nothing; what is
// taken encodes back to the file's first three bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "system_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto config = qx::datadisp::parse_system_config(bytes);
  if (!config) return 0;
  if (config->display_mode > 1 || config->baud_index > 3 || config->comm_port > 1) __builtin_trap();
  if (qx::datadisp::baud_rate_of(config->baud_index) < 1200) __builtin_trap();
  const auto encoded = qx::datadisp::encode_system_config(*config);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != bytes[i]) __builtin_trap();
  }
  return 0;
}
