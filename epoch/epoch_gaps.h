// The gap rule of tracks and plots: a step in the fix time from one fixed epoch to the next that
// is more than three times the median interval and at least 5 s is a gap (a new GPX segment, a
// line not drawn across it). The median is that of the last 31 steps (gaps included, so a
// receiver set to a slower rate is taken as the new rate after 16 steps), so it is known in one
// pass and costs no memory as the log grows. Times are milliseconds on the log's one clock
// (TrackClock below); on the 81's time of week a step back of more than half a week is the
// week's rollover, any other step back is a gap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "epoch_facts.h"
#include "receiver_epoch.h"

namespace qx {

class GapRule {
 public:
  static constexpr std::size_t kWindow = 31;
  static constexpr std::int64_t kMinimumGapMs = 5000;

  // Takes the fix time of the next point: true when the step from the point before is a gap.
  // The first point (and the first after reset()) is never a gap; neither is the first step,
  // which has no median to compare with.
  bool step(std::int64_t time_ms);

  // Forgets the point before (after a loss of fix); the median of the steps stays.
  void reset() { have_previous_ = false; }

  // The median of the steps so far in milliseconds, 0 before the first.
  std::int64_t median_ms() const;

  // The step that the latest step() took, in milliseconds (the week's rollover undone, negative
  // for a step back); 0 when that point had no point before it.
  std::int64_t last_step_ms() const { return last_step_; }

 private:
  void add_interval(std::int64_t ms);

  std::array<std::int64_t, kWindow> recent_{};  // in arrival order, a ring
  std::array<std::int64_t, kWindow> sorted_{};  // the same values, ascending
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::int64_t previous_ = 0;
  std::int64_t last_step_ = 0;
  bool have_previous_ = false;
};

// The one clock of a log's gaps, line breaks and time labels: the epochs' UTC where the log's
// fixed epochs have one, else the 81's time of week. Chosen at the first epoch with a position
// (the first point of a track) and kept for the log, so two clocks are never mixed.
class TrackClock {
 public:
  // The epoch's time in ms on the log's clock (UTC: since 1970; else the time of week), none
  // when the epoch has no time on it (no UTC on a UTC clock) or no clock is chosen yet.
  std::optional<std::int64_t> time_ms(const Epoch& epoch, const EpochFacts& facts);

 private:
  enum class Kind : std::uint8_t { unknown, utc, time_of_week };
  Kind kind_ = Kind::unknown;
};

}  // namespace qx
