// A fuzz input read as a recipe, so that most inputs hold whole frames with a right checksum:
// each selector byte picks one of the frame sizes in `totals` (type 0x81 + its index, body taken
// from the input that follows) or, for the one value past them, a run of raw bytes taken as they
// are, as many as the selector's bits above those that pick say.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frame.h"

namespace qx::fuzz {

inline std::vector<std::uint8_t> log_from_recipe(const std::uint8_t* data, std::size_t size,
                                                 std::span<const std::size_t> totals) {
  const std::size_t raw_kind = totals.size();
  const auto count_shift = static_cast<unsigned>(std::bit_width(raw_kind));
  std::vector<std::uint8_t> log;
  std::size_t pos = 0;
  while (pos < size) {
    const std::uint8_t selector = data[pos++];
    const std::size_t kind = selector % (raw_kind + 1);
    if (kind == raw_kind) {
      const std::size_t count = std::min<std::size_t>(selector >> count_shift, size - pos);
      log.insert(log.end(), data + pos, data + pos + count);
      pos += count;
      continue;
    }
    const std::size_t total = totals[kind];
    std::vector<std::uint8_t> frame(total, 0);
    frame[0] = frame[1] = '$';
    frame[3] = static_cast<std::uint8_t>(total - 4);
    frame[4] = static_cast<std::uint8_t>(0x81 + kind);
    for (std::size_t i = 5; i < total - 2 && pos < size; ++i) frame[i] = data[pos++];
    frame[total - 1] = '\n';
    append_checksum(frame, total - 2);
    log.insert(log.end(), frame.begin(), frame.end());
  }
  return log;
}

}  // namespace qx::fuzz
