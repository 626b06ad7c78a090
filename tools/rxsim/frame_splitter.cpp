/*
 * Cuts a byte stream into frames with a state machine whose state is the frame collected so far.
 * It hunts for the two sync bytes, reads the length from the next two and gathers the rest up to
 * the expected total. The frame then goes to the sink or adds to the rejected count, and the
 * buffer starts empty again.
 */
#include "frame_splitter.h"

#include "frame.h"

namespace qx::rxsim {

void FrameSplitter::push(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) push_byte(b);
}

void FrameSplitter::push_byte(std::uint8_t b) {
  const std::size_t n = frame_.size();
  if (n < 2) {
    if (b == kSync) {
      frame_.push_back(b);
    } else {
      frame_.clear();
    }
    return;
  }
  frame_.push_back(b);
  if (n == 3) {
    const std::size_t length = (std::size_t{frame_[2]} << 8) | frame_[3];
    expected_ = length + kFrameOverhead;
    if (length < 4 || expected_ > kMaxTotal) {  // no room for type, checksum and line feed
      ++rejected_;
      frame_.clear();
    }
    return;
  }
  // With three bytes held, expected_ still belongs to the previous frame, or is 0 before the
  // first; n < 3 keeps it from being used.
  if (frame_.size() < expected_ || n < 3) return;
  if (frame_.back() == kLineFeed && frame_checksum(frame_) == frame_[expected_ - 2]) {
    // The sink gets a view of frame_, which is cleared right after, so it must copy what it keeps,
    // as split_frames does.
    sink_(frame_);
  } else {
    ++rejected_;
  }
  frame_.clear();
}

std::vector<std::vector<std::uint8_t>> split_frames(std::span<const std::uint8_t> bytes) {
  std::vector<std::vector<std::uint8_t>> frames;
  FrameSplitter splitter([&](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); });
  splitter.push(bytes);
  return frames;
}

}  // namespace qx::rxsim
