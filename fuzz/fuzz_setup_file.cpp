// Any bytes as "setup.dat": the parse never reads past the bytes, keeps the names within their
// length, and what it reads is saved and read back to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "setup_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qx::datadisp;
  SetupValues values;
  if (!parse_setup_file(std::span<const std::uint8_t>(data, size), values)) return 0;
  if (values.raw_log_name.size() > kLogNameMax || values.data_log_name.size() > kLogNameMax) {
    __builtin_trap();
  }
  if (!std::isfinite(values.init_latitude) || !std::isfinite(values.init_longitude)) __builtin_trap();
  SetupValues again;
  if (!parse_setup_file(setup_file_bytes(values), again) || !(again == values)) __builtin_trap();
  return 0;
}
