// The measurement point of a time sample: when the first byte of a second's burst reached the
// host, on the host clock.
//
// The receiver sends each second's frames in one burst and is silent between bursts, so the
// first byte after at least 100 ms without one starts a second (whichever frame comes first).
// Its time is taken from the host clock when the daemon's wait returns, and corrected for the
// bytes that came after it: the wake threshold of the serial layer makes a wait return at a
// frame's end, not at its first byte, and at the line's rate each byte takes 10 bit times (8N1).
// What is left is the character time (1.04 ms at 9600 baud) and what the line adds (a USB
// adapter's latency timer, up to 16 ms).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace qx::qxd {

class BurstStart {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  static constexpr std::chrono::milliseconds kQuiet{100};

  explicit BurstStart(int baud);

  // The line was opened (or reopened) at `wall`: nothing came before.
  void opened(WallTime wall);
  // The line was lost: no burst is open.
  void lost();
  // A pass read `count` (> 0) bytes. `wall` is when the wait before it returned; `waited` is
  // false for a pass that came without a wait (its bytes may have come any time before).
  void read(WallTime wall, std::size_t count, bool waited);

  // The start of the burst that a frame read at `arrival` belongs to, when it was measured and
  // began less than a second before: a line busy for longer than that has no second to name.
  std::optional<WallTime> point_for(WallTime arrival) const;
  // Marks the point used: one sample per burst.
  void used() { point_.reset(); }

  std::chrono::nanoseconds byte_time() const { return byte_time_; }

 private:
  std::chrono::nanoseconds byte_time_;
  std::optional<WallTime> quiet_since_;  // the last byte, or the opening of the line
  std::optional<WallTime> point_;
};

}  // namespace qx::qxd
