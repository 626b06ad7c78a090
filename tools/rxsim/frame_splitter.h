// A push parser for frames arriving at the receiver (host commands) and for the frames of a raw
// log: bytes go in in pieces of any size, whole checked frames come out. It hunts for "$$",
// takes the length, and drops a frame with a wrong checksum, a missing line feed, a length of
// zero or one longer than the largest message; hunting then resumes after the rejected bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qx::rxsim {

class FrameSplitter {
 public:
  static constexpr std::size_t kMaxTotal = 1100;
  using Sink = std::function<void(std::span<const std::uint8_t>)>;

  explicit FrameSplitter(Sink sink) : sink_(std::move(sink)) {}
  void push(std::span<const std::uint8_t> bytes);
  // Frames dropped so far (bad checksum, line feed or length).
  std::size_t rejected() const { return rejected_; }

 private:
  void push_byte(std::uint8_t b);

  Sink sink_;
  std::vector<std::uint8_t> frame_;
  std::size_t expected_ = 0;
  std::size_t rejected_ = 0;
};

// All valid frames of a byte stream (a raw log file), in order.
std::vector<std::vector<std::uint8_t>> split_frames(std::span<const std::uint8_t> bytes);

}  // namespace qx::rxsim
