// The runs of a track: where the epochs of a log become points of a line and where the line
// breaks. An epoch whose pairing the check rejected (epoch_pairing.h) adds nothing and is no
// point of the gap rule; one without a position ends the run (a loss of fix) and the gap rule
// starts afresh; one that repeats the fix of the point before (the same time of week) adds no
// point; a gap by the gap rule on the log's one clock (epoch_gaps.h) ends the run and the point
// starts the next. The GPX export's segments and the archive's lines are these runs, so the two
// always agree.
#pragma once

#include <cstdint>

#include "epoch_facts.h"
#include "epoch_gaps.h"
#include "receiver_epoch.h"

namespace qx {

struct TrackStep {
  bool closes = false;  // the run before this epoch ends here
  bool point = false;   // the epoch is a point of the track
  bool opens = false;   // the point starts a new run
  bool gap = false;     // the run ended at a gap by the gap rule (not at a loss of fix)
};

class TrackSegmenter {
 public:
  // Takes the next epoch of the log with its checked facts (checked_facts).
  TrackStep add(const Epoch& epoch, const EpochFacts& facts);

  bool in_segment() const { return in_segment_; }

 private:
  GapRule gaps_;
  TrackClock clock_;
  bool in_segment_ = false;
  std::int32_t last_tow_ = 0;
};

}  // namespace qx
