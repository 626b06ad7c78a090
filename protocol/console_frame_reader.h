// cdu's frame reader: counts the length, checks the checksum, hands good frames to the display
// and reports stray bytes between frames. A push parser: bytes in, events out, no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qx {

class ConsoleFrameSink {
 public:
  virtual ~ConsoleFrameSink() = default;
  // A frame whose checksum is right (its last byte is not examined).
  virtual void on_frame(std::span<const std::uint8_t> frame) = 0;
  // "CHECKSUM ERROR" or "SPURIOUS CHARACTER(S) RECEIVED - %d - %02x".
  virtual void on_report(const std::string& message) = 0;
};

class ConsoleFrameReader {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  explicit ConsoleFrameReader(ConsoleFrameSink& sink) : sink_(sink) {}

  // One byte from the line. Bytes outside frames are counted (8 bits, wrapping) and reported
  // when the next '$' arrives; '$' followed by another byte counts 2. A frame with L = 0, or
  // with an L above what the buffer holds (L + 4 > 1024), is dropped at its length field and
  // the bytes after it are hunted over like any others.
  void feed(std::uint8_t byte);

 private:
  ConsoleFrameSink& sink_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t write_pos_ = 0;
  int header_state_ = 0;         // 0 hunting, 1 after '$', 2 after "$$", 3 after the length's high byte
  std::uint16_t remaining_ = 0;  // frame bytes still to come after the length field
  std::uint8_t stray_count_ = 0; // wraps after 255
  std::uint8_t last_stray_ = 0;
};

}  // namespace qx
