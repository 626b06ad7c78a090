/*
 * Turns each epoch into a step of the track; the tests run in a fixed order, and the first that
 * applies returns early.
 */
#include "track_segments.h"

namespace qx {

TrackStep TrackSegmenter::add(const Epoch& epoch, const EpochFacts& facts) {
  TrackStep step;
  if (facts.mispaired) return step;
  if (!facts.position) {
    step.closes = in_segment_;
    in_segment_ = false;
    gaps_.reset();
    return step;
  }
  // Only within a run: after a loss of fix the same time of week still opens one.
  if (in_segment_ && epoch.tow == last_tow_) return step;
  last_tow_ = epoch.tow;
  const std::optional<std::int64_t> time = clock_.time_ms(epoch, facts);
  const bool gap = time && gaps_.step(*time);
  if (in_segment_ && gap) {
    step.closes = true;
    step.gap = true;
    in_segment_ = false;
  }
  step.point = true;
  step.opens = !in_segment_;
  in_segment_ = true;
  return step;
}

}  // namespace qx
