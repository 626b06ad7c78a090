/*
 * Assembles frames from single bytes in a fixed buffer. index_ is both write position and parser
 * state: below 4 it picks the header step, from 4 on bytes are stored and the count is compared
 * with expected_. Every verdict except more sets index_ back to 0, yet a finished frame stays
 * readable until the next byte.
 */
#include "frame_reader.h"

#include <algorithm>

#include "frame.h"

namespace qx {

FrameReader::Feed FrameReader::feed(std::uint8_t ch) {
  if (index_ < 4) {
    switch (index_) {
      case 0:
        if (ch == kSync) {
          buffer_[0] = ch;
          index_ = 1;
        }
        break;
      case 1:
        if (ch == kSync) {
          buffer_[1] = ch;
          index_ = 2;
        } else {
          index_ = 0;
        }
        break;
      case 2:
        buffer_[2] = ch;
        index_ = 3;
        break;
      default: {
        buffer_[3] = ch;
        index_ = 4;
        // Computed in 16 bits on purpose: a large L wraps to a negative or small total.
        const auto length = static_cast<std::uint16_t>((buffer_[2] << 8) | buffer_[3]);
        // L = 12 gives 16, while L = 65535 wraps to 3, which the fifth byte already exceeds.
        expected_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(length + kFrameOverhead));
        break;
      }
    }
    return Feed::more;
  }

  if (static_cast<std::size_t>(index_) >= FRAME_BUFFER_SIZE) {
    index_ = 0;
    return Feed::overflow;
  }
  buffer_[static_cast<std::size_t>(index_)] = ch;
  ++index_;

  if (index_ == expected_) {
    if (ch != kLineFeed) return Feed::more;  // the next byte drops the frame
    // index_ was at least 4 before this byte, so the total is at least 5 and total - 2 stays
    // inside the frame.
    const auto total = static_cast<std::size_t>(expected_);
    index_ = 0;
    if (frame_checksum({buffer_.data(), total}) != buffer_[total - 2]) return Feed::dropped;
    frame_total_ = static_cast<std::uint16_t>(total);
    return Feed::frame;
  }
  if (index_ > expected_) {
    index_ = 0;
    return Feed::dropped;
  }
  return Feed::more;
}

std::size_t FrameReader::bytes_still_needed() const {
  constexpr int kHeader = 4;  // "$$" and the length
  if (index_ <= 0) return 1;
  if (index_ < kHeader) return static_cast<std::size_t>(kHeader - index_);
  // An oversized frame gets its verdict at byte 1101, hence the cap: with expected_ 2000 and
  // index_ 4 the answer is 1097.
  const int total = std::min<int>(expected_, static_cast<int>(FRAME_BUFFER_SIZE) + 1);
  return total > index_ ? static_cast<std::size_t>(total - index_) : 1;
}

}  // namespace qx
