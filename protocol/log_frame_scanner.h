// The frame walk over a raw log: frames exactly as received, stored back to back, with whatever
// the line added between them (garbage, damaged frames, a frame cut off by the end of the file).
//
// Only the five lengths of the receiver's output messages are accepted (L = 12, 20, 46, 70,
// 1028), and only with a line feed at T - 1 and the XOR of offsets 0 .. T - 3 at T - 2. A rejected
// header or frame is consumed whole: its bytes are never looked at again as a possible start of a
// frame (no backtracking). Hunting reads the sync in pairs: '$' followed by another byte consumes
// both, so "$x$$" starts a frame at its third byte.
//
// `LogFrameWalker` is the core: it walks blocks of the stream in memory, in place, and carries a
// header or frame that is split between two blocks over to the next one, so the frames it yields
// do not depend on how the stream is cut. `LogFrameScanner` feeds it large blocks from a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "frame.h"

namespace qx {

// True for the length fields L of the receiver's output messages.
bool is_log_frame_length(std::uint16_t length);

class LogFrameWalker {
 public:
  using Frame = std::span<const std::uint8_t>;

  // Hands over the next block of the stream. The previous block must be used up (next() returned
  // nullopt); the new one must stay valid and unchanged until it is.
  void supply(std::span<const std::uint8_t> block);

  // The next valid frame, or nullopt when the block is used up. The frame lies in the block or,
  // when it was split between blocks, in the walker's own buffer; either way it stays valid until
  // the next call of next() or supply().
  std::optional<Frame> next();

  // Bytes of an unfinished header or frame held over from the blocks so far (0 while hunting).
  // At the end of the stream these are dropped: a frame cut by the end of the file is not valid.
  std::size_t pending() const;

  // What the walk rejected so far: "$$" headers whose length field is none of the five, and
  // frames of an accepted length whose checksum or line feed is wrong. A frame cut by the end of
  // the stream is neither (it is pending()).
  std::uint64_t bad_length() const { return bad_length_; }
  std::uint64_t bad_checksum() const { return bad_checksum_; }

 private:
  enum class State : std::uint8_t { hunt, after_sync, collect };

  std::optional<Frame> hunt_in_block();
  std::optional<Frame> continue_split();
  void hold(const std::uint8_t* start, std::size_t count, std::size_t total);

  std::span<const std::uint8_t> block_;
  std::size_t pos_ = 0;
  State state_ = State::hunt;
  std::array<std::uint8_t, kMsg86Total> held_{};  // the largest accepted frame
  std::size_t have_ = 0;                          // bytes in held_
  std::size_t total_ = 0;  // T of the held frame; 0 while its length field is incomplete
  std::uint64_t bad_length_ = 0;
  std::uint64_t bad_checksum_ = 0;
};

// Yields the valid frames of a file opened for reading, one at a time, reading it in large
// blocks; memory use is the block and one frame, whatever the size of the file.
class LogFrameScanner {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 20;

  explicit LogFrameScanner(std::FILE* file, std::size_t block_size = kDefaultBlockSize);

  // The next valid frame, or nullopt at the end of the file (or on a read error). The frame stays
  // valid until the next call.
  std::optional<LogFrameWalker::Frame> next();

  bool read_failed() const { return read_failed_; }
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> block_;
  LogFrameWalker walker_;
  bool at_end_ = false;
  bool read_failed_ = false;
  std::uint64_t bytes_read_ = 0;
};

}  // namespace qx
