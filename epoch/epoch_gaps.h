// The gap rule of tracks and plots: a step in the fix time from one fixed epoch to the next that
// is more than three times the median interval and at least 5 s is a gap (a new GPX segment, a
// line not drawn across it). The median is that of the last 31 steps (gaps included, so a
// receiver set to a slower rate is taken as the new rate after 16 steps), so it is known in one
// pass and costs no memory as the log grows. Times are the 81's time of week in milliseconds;
// a step back of more than half a week is the week's rollover, any other step back is a gap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qx {

class GapRule {
 public:
  static constexpr std::size_t kWindow = 31;
  static constexpr std::int64_t kMinimumGapMs = 5000;

  // Takes the fix time of the next point: true when the step from the point before is a gap.
  // The first point (and the first after reset()) is never a gap; neither is the first step,
  // which has no median to compare with.
  bool step(std::int32_t tow_ms);

  // Forgets the point before (after a loss of fix); the median of the steps stays.
  void reset() { have_previous_ = false; }

  // The median of the steps so far in milliseconds, 0 before the first.
  std::int64_t median_ms() const;

 private:
  void add_interval(std::int64_t ms);

  std::array<std::int64_t, kWindow> recent_{};  // in arrival order, a ring
  std::array<std::int64_t, kWindow> sorted_{};  // the same values, ascending
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::int32_t previous_ = 0;
  bool have_previous_ = false;
};

}  // namespace qx
