// The raw-log frame walk on arbitrary bytes: every frame it yields is sound, and cutting the
// stream into blocks (sizes taken from the first bytes) changes nothing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "log_frame_scanner.h"

namespace {

std::vector<std::vector<std::uint8_t>> walk(const std::uint8_t* data, std::size_t size,
                                            std::size_t block) {
  qx::LogFrameWalker walker;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t pos = 0; pos < size; pos += block) {
    const std::size_t count = block < size - pos ? block : size - pos;
    walker.supply(std::span<const std::uint8_t>(data + pos, count));
    while (auto frame = walker.next()) frames.emplace_back(frame->begin(), frame->end());
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t block = std::size_t{data[0]} % 64 + 1;
  ++data;
  --size;
  const auto whole = walk(data, size, size == 0 ? 1 : size);
  if (walk(data, size, block) != whole) std::abort();
  for (const auto& frame : whole) {
    if (frame.size() < 5 || !qx::is_log_frame_length(qx::read_be16(&frame[2])) ||
        frame.size() != qx::read_be16(&frame[2]) + 4u || frame.back() != '\n' ||
        qx::frame_checksum(frame) != frame[frame.size() - 2]) {
      std::abort();
    }
  }
  return 0;
}
