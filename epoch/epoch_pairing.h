// The 81/82 pairing check. An epoch takes the latest 81 and 82 before its 83, so when frames are
// lost it can pair the fix of second t with the time of second t + 1, and a position one or two
// seconds old would be written as current. Sound epochs share one whole offset between the two
// clocks: d = (round(81 time of week / 1000 ms) - the 82's second of the day) mod 86400, which is
// GPS - UTC (or GPS minus local time). The check learns that offset in one pass, so a file and a
// live line agree:
//
// - the offset is set by the first 3 consecutive epochs that share a d; before it is set every
//   pairing is trusted;
// - it changes to another d only when 10 consecutive epochs share that one (a leap second, the
//   first UTC correction after a cold start), so a burst of lost frames cannot move it;
// - an epoch whose d is not the offset is rejected: it is written as one without a fix
//   (drop_fix in epoch_facts.h); the 10th epoch that moves the offset is trusted again.
//
// Epochs whose 82 carries no time (its time kind neither 1 UTC nor 2 local) are not checked and
// do not count towards a run.
#pragma once

#include <cstdint>
#include <optional>

#include "epoch_facts.h"
#include "receiver_epoch.h"

namespace qx {

class PairingCheck {
 public:
  static constexpr int kFirstRun = 3;
  static constexpr int kChangeRun = 10;

  // Takes the next epoch in log order; true when its 81 and 82 are trusted to belong together.
  bool check(const Epoch& epoch);

  std::optional<std::int32_t> offset_s() const { return offset_; }

 private:
  std::optional<std::int32_t> offset_;
  std::int32_t run_d_ = 0;  // the d of the latest run of equal d
  int run_ = 0;             // its length
};

// The facts of the next epoch of a log or line as every program writes them: epoch_facts, and
// drop_fix when `check` rejects its pairing.
EpochFacts checked_facts(PairingCheck& check, const Epoch& epoch);

// d of an epoch (seconds, 0..86399), or none when its 82 carries no time.
std::optional<std::int32_t> pairing_offset(const Epoch& epoch);

}  // namespace qx
