// The monitor's frame reader: turns the serial byte stream into whole, checked frames.
//
// The line brings garbage before "$$", frames split across reads, frames with a bad checksum or
// without their final line feed, and frames back to back. FrameReader is the push core (bytes
// in, verdicts out, no I/O); frame_reader_poll (port_io.h) is the thin routine that drains the
// port into it, one frame per call, leaving the bytes after a frame in the port for the next call.
//
// The core's rules, which the rest of the monitor relies on:
//  - hunting: '$' then '$' starts a frame; '$' then anything else drops both bytes, so
//    "$x$$" starts the frame at its third byte. A '$' inside a frame is ordinary data.
//  - the expected total is L + 4 computed in signed 16 bits, so L + 4 above 32767 wraps to a
//    negative or small total: such a frame, like one with L = 0, is dropped at its fifth byte.
//  - at the expected total with a line feed: the XOR of offsets 0 .. T - 3 must equal the byte
//    at T - 2. Without a line feed the frame is kept open, and the next byte drops it (so that
//    byte is lost too).
//  - a frame longer than the 1100-byte buffer (L from 1097) overflows when its 1101st byte
//    arrives: the poll then resets the port and the following poll returns 0 without reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

class FrameReader {
 public:
  static constexpr std::size_t FRAME_BUFFER_SIZE = 1100;

  enum class Feed : std::uint8_t {
    more,      // the byte was taken (or ignored while hunting); no verdict yet
    frame,     // a valid frame of frame_total() bytes lies at offset 0 of the buffer
    dropped,   // a frame was rejected (checksum, line feed or length); hunting again
    overflow,  // the frame would not fit the buffer; the byte was not stored; hunting again
  };

  // One byte from the line.
  Feed feed(std::uint8_t ch);

  // Forgets a partial frame; the next byte is examined as a possible first '$'.
  void clear() { index_ = 0; }

  // The frame completed by the last Feed::frame (T = frame_total() bytes from offset 0). It
  // stays in the buffer until the next byte is fed.
  std::span<const std::uint8_t> frame() const { return {buffer_.data(), frame_total_}; }
  std::uint16_t frame_total() const { return frame_total_; }

  std::int16_t index() const { return index_; }
  // At least how many more bytes the frame being read needs to reach its verdict: 1 while
  // hunting, the rest of the header, then the rest of the frame (at least 1).
  std::size_t bytes_still_needed() const;

  // Set by port_reset: the next frame_reader_poll clears the index and returns 0 at once.
  bool skip_next_poll = false;

 private:
  std::array<std::uint8_t, FRAME_BUFFER_SIZE> buffer_{};
  std::int16_t index_ = 0;     // bytes accepted into the current frame; 0 = hunting
  std::int16_t expected_ = 0;  // L + 4 of the current frame, 16-bit arithmetic
  std::uint16_t frame_total_ = 0;
};

}  // namespace qx
