/*
 * Finds the breaks in a track from the times of its points, and picks the clock those times are
 * on. GapRule holds its recent steps twice: the ring tells which step is oldest, the sorted copy
 * gives the median by index. Both must change together in add_interval.
 */
#include "epoch_gaps.h"

#include <algorithm>

namespace qx {

namespace {

constexpr std::int64_t kWeekMs = 604'800'000;

}  // namespace

std::int64_t GapRule::median_ms() const { return count_ == 0 ? 0 : sorted_[count_ / 2]; }

void GapRule::add_interval(std::int64_t ms) {
  auto* const begin = sorted_.begin();
  if (count_ == kWindow) {
    // Drop the oldest step from the sorted copy, then its place in the ring takes the new one.
    auto* const old = std::lower_bound(begin, begin + count_, recent_[next_]);
    std::copy(old + 1, begin + count_, old);
    --count_;
  }
  auto* const at = std::upper_bound(begin, begin + count_, ms);
  std::copy_backward(at, begin + count_, begin + count_ + 1);
  *at = ms;
  ++count_;
  recent_[next_] = ms;
  next_ = (next_ + 1) % kWindow;
}

bool GapRule::step(std::int64_t time_ms) {
  if (!have_previous_) {
    have_previous_ = true;
    previous_ = time_ms;
    last_step_ = 0;
    return false;
  }
  std::int64_t step = time_ms - previous_;
  // From 604799000 to 0 the raw step is -604799000; adding the week makes it 1000.
  if (step < -kWeekMs / 2) step += kWeekMs;
  previous_ = time_ms;
  last_step_ = step;
  if (step < 0) return true;
  // Judged before the step joins the window. With a median of 1000, a step of 4000 is under the
  // 5000 minimum and 6000 is a gap.
  const bool gap = count_ > 0 && step > 3 * median_ms() && step >= kMinimumGapMs;
  add_interval(step);
  return gap;
}

std::optional<std::int64_t> TrackClock::time_ms(const Epoch& epoch, const EpochFacts& facts) {
  if (kind_ == Kind::unknown && facts.position) kind_ = facts.utc ? Kind::utc : Kind::time_of_week;
  switch (kind_) {
    case Kind::utc:
      if (!facts.utc) return std::nullopt;
      return unix_ms_from_fields(*facts.utc);
    case Kind::time_of_week: return epoch.tow;
    case Kind::unknown: break;
  }
  return std::nullopt;
}

}  // namespace qx
