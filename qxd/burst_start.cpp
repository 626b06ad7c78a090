#include "burst_start.h"

namespace qx::qxd {

BurstStart::BurstStart(int baud)
    : byte_time_(std::chrono::nanoseconds(10'000'000'000LL / (baud > 0 ? baud : 9600))) {}

void BurstStart::opened(WallTime wall) {
  quiet_since_ = wall;
  point_.reset();
}

void BurstStart::lost() {
  quiet_since_.reset();
  point_.reset();
}

void BurstStart::read(WallTime wall, std::size_t count, bool waited) {
  if (count == 0) return;
  const WallTime first = wall - byte_time_ * static_cast<long long>(count - 1);
  if (quiet_since_ && first - *quiet_since_ >= kQuiet) {
    // A new burst. Its start is known only when a wait saw its bytes come.
    if (waited) {
      point_ = first;
    } else {
      point_.reset();
    }
  }
  // The last byte of the pass came at the latest when the pass read it.
  quiet_since_ = wall;
}

std::optional<BurstStart::WallTime> BurstStart::point_for(WallTime arrival) const {
  if (!point_ || arrival < *point_ || arrival - *point_ >= std::chrono::seconds(1)) return std::nullopt;
  return point_;
}

}  // namespace qx::qxd
