#include "console_frame_reader.h"

#include <cstdio>

#include "frame.h"

namespace qx {

namespace {

std::string spurious_report(std::uint8_t count, std::uint8_t last) {
  char text[64];
  std::snprintf(text, sizeof text, "SPURIOUS CHARACTER(S) RECEIVED - %d - %02x", int{count},
                unsigned{last});
  return text;
}

}  // namespace

void ConsoleFrameReader::feed(std::uint8_t byte) {
  if (remaining_ > 0) {
    buffer_[write_pos_++] = byte;
    if (--remaining_ == 0) {
      const std::span<const std::uint8_t> frame(buffer_.data(), write_pos_);
      // The last byte (the line feed) is not examined.
      if (frame_checksum(frame) == frame[write_pos_ - 2]) {
        sink_.on_frame(frame);
      } else {
        sink_.on_report("CHECKSUM ERROR");
      }
      write_pos_ = 0;
    }
    return;
  }

  if (header_state_ != 0) {
    buffer_[write_pos_++] = byte;
    switch (header_state_) {
      case 1:
        if (byte == kSync) {
          header_state_ = 2;
        } else {
          stray_count_ = 2;  // the '$' and this byte; the last stray byte stays as it was
          header_state_ = 0;
        }
        break;
      case 2:
        header_state_ = 3;
        break;
      default: {
        // L = 0 collects nothing: the frame is abandoned silently. A length the buffer cannot
        // hold drops the frame the same way; its bytes are then hunted over as strays.
        const std::uint16_t length = read_be16(&buffer_[2]);
        if (length <= kBufferSize - kFrameOverhead) remaining_ = length;
        header_state_ = 0;
        break;
      }
    }
    return;
  }

  if (byte == kSync) {
    if (stray_count_ != 0) {
      sink_.on_report(spurious_report(stray_count_, last_stray_));
      stray_count_ = 0;
    }
    write_pos_ = 0;
    buffer_[write_pos_++] = byte;
    header_state_ = 1;
    return;
  }

  ++stray_count_;  // 8 bits, wraps after 255
  last_stray_ = byte;
}

}  // namespace qx
