#include "log_frame_scanner.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr std::size_t kHeaderSize = 4;  // "$$" and L

// Line feed at T - 1 and the XOR of 0 .. T - 3 at T - 2 (the two '$' cancel out).
// The XOR is taken eight bytes at a time, then folded: the same byte, at a fraction of the cost.
bool frame_is_sound(const std::uint8_t* frame, std::size_t total) {
  if (frame[total - 1] != kLineFeed) return false;
  const std::size_t count = total - 2;
  std::uint64_t wide = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, frame + i, 8);
    wide ^= word;
  }
  wide ^= wide >> 32;
  wide ^= wide >> 16;
  wide ^= wide >> 8;
  auto sum = static_cast<std::uint8_t>(wide);
  for (; i < count; ++i) sum ^= frame[i];
  return sum == frame[total - 2];
}

}  // namespace

bool is_log_frame_length(std::uint16_t length) {
  switch (length) {
    case kMsg82Total - kFrameOverhead:
    case kMsg84Total - kFrameOverhead:  // also type 85
    case kMsg81Total - kFrameOverhead:
    case kMsg83Total - kFrameOverhead:
    case kMsg86Total - kFrameOverhead:
      return true;
    default:
      return false;
  }
}

void LogFrameWalker::supply(std::span<const std::uint8_t> block) {
  block_ = block;
  pos_ = 0;
}

std::size_t LogFrameWalker::pending() const {
  switch (state_) {
    case State::collect:
      return have_;
    case State::after_sync:
      return 1;
    case State::hunt:
      break;
  }
  return 0;
}

std::optional<LogFrameWalker::Frame> LogFrameWalker::next() {
  while (pos_ < block_.size()) {
    std::optional<Frame> frame = state_ == State::hunt ? hunt_in_block() : continue_split();
    if (frame) return frame;
  }
  return std::nullopt;
}

void LogFrameWalker::hold(const std::uint8_t* start, std::size_t count, std::size_t total) {
  std::memcpy(held_.data(), start, count);
  have_ = count;
  total_ = total;
  state_ = State::collect;
}

// The common case: hunt for "$$" and check whole frames where they lie in the block.
std::optional<LogFrameWalker::Frame> LogFrameWalker::hunt_in_block() {
  const std::uint8_t* data = block_.data();
  const std::size_t size = block_.size();
  while (pos_ < size) {
    // Frames usually follow each other directly: look for the sync only when it is not here.
    std::size_t start = pos_;
    if (data[start] != kSync) {
      const void* found = std::memchr(data + start, kSync, size - start);
      if (found == nullptr) {
        pos_ = size;
        return std::nullopt;
      }
      start = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
    }
    const std::size_t left = size - start;
    if (left == 1) {  // the second byte of the pair is in the next block
      pos_ = size;
      state_ = State::after_sync;
      return std::nullopt;
    }
    if (data[start + 1] != kSync) {  // '$' and the byte after it are both consumed
      pos_ = start + 2;
      continue;
    }
    if (left < kHeaderSize) {
      hold(data + start, left, 0);
      pos_ = size;
      return std::nullopt;
    }
    const std::uint16_t length = read_be16(data + start + 2);
    if (!is_log_frame_length(length)) {  // hunting resumes after the four header bytes
      pos_ = start + kHeaderSize;
      ++bad_length_;
      continue;
    }
    const std::size_t total = std::size_t{length} + kFrameOverhead;
    if (left < total) {
      hold(data + start, left, total);
      pos_ = size;
      return std::nullopt;
    }
    pos_ = start + total;
    if (frame_is_sound(data + start, total)) return Frame(data + start, total);
    ++bad_checksum_;
  }
  return std::nullopt;
}

// A header or frame begun in an earlier block: take its bytes from this one.
std::optional<LogFrameWalker::Frame> LogFrameWalker::continue_split() {
  if (state_ == State::after_sync) {
    const std::uint8_t second = block_[pos_++];
    if (second == kSync) {
      held_[0] = kSync;
      held_[1] = kSync;
      have_ = 2;
      total_ = 0;
      state_ = State::collect;
    } else {
      state_ = State::hunt;
    }
    return std::nullopt;
  }
  while (total_ == 0) {  // the length field is still incomplete
    if (pos_ == block_.size()) return std::nullopt;
    held_[have_++] = block_[pos_++];
    if (have_ == kHeaderSize) {
      const std::uint16_t length = read_be16(held_.data() + 2);
      if (!is_log_frame_length(length)) {
        state_ = State::hunt;
        ++bad_length_;
        return std::nullopt;
      }
      total_ = std::size_t{length} + kFrameOverhead;
    }
  }
  const std::size_t take = std::min(total_ - have_, block_.size() - pos_);
  std::memcpy(held_.data() + have_, block_.data() + pos_, take);
  have_ += take;
  pos_ += take;
  if (have_ < total_) return std::nullopt;
  state_ = State::hunt;
  if (frame_is_sound(held_.data(), total_)) return Frame(held_.data(), total_);
  ++bad_checksum_;
  return std::nullopt;
}

LogFrameScanner::LogFrameScanner(std::FILE* file, std::size_t block_size)
    : file_(file), block_(std::max<std::size_t>(block_size, 1)) {}

std::optional<LogFrameWalker::Frame> LogFrameScanner::next() {
  for (;;) {
    if (std::optional<LogFrameWalker::Frame> frame = walker_.next()) return frame;
    if (at_end_) return std::nullopt;
    const std::size_t count = std::fread(block_.data(), 1, block_.size(), file_);
    bytes_read_ += count;
    if (count < block_.size()) {
      at_end_ = true;
      read_failed_ = std::ferror(file_) != 0;
    }
    walker_.supply(std::span<const std::uint8_t>(block_.data(), count));
  }
}

}  // namespace qx
