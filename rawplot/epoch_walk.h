// The epochs of a raw log as the plots take them: the shared frame walk and epoch library (the
// same epochs as rawconv's tables), each with the exports' facts (fix kind, position, UTC), its
// place on the UTC axis and the gap rule of tracks. The plots read a log more than once (the
// mean position and the time range come first), so a walk always starts at the file's start and
// every walk sees the same epochs with the same gaps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "epoch_facts.h"
#include "plot_data.h"
#include "receiver_epoch.h"

namespace qx::rawplot {

// The part of the log to draw: epochs whose UTC time lies in [from, to] (either end open).
// Its dates are read with the week-rollover floor when one is given (week_rollover.h).
struct TimeSelection {
  std::optional<UtcSeconds> from;
  std::optional<UtcSeconds> to;
  std::optional<std::int64_t> week_floor_ms;  // --week-floor
  bool any() const { return from || to; }
  bool contains(UtcSeconds t) const { return (!from || t >= *from) && (!to || t <= *to); }
};

// One selected epoch.
struct PlotEpoch {
  const Epoch& epoch;
  const EpochFacts& facts;
  UtcSeconds utc;
  // A gap in time (the gap rule on UTC, the plots' one clock) since the selected epoch before
  // that was a point of the rule, whose time is `previous_utc`. An epoch whose 81/82 pairing
  // was rejected (facts.mispaired) is none: never a gap, no position.
  bool gap;
  UtcSeconds previous_utc;
  // The position the 81 holds, by the exports' rules, with a fix or without one (a receiver
  // without a fix may still report where it thinks it is); none when the 81 holds none.
  std::optional<Position> position;
  // The speed and course the 81 holds, likewise with a fix or without one.
  std::optional<Velocity> velocity;
};

struct WalkResult {
  std::uint64_t frames = 0;       // every valid frame of the log
  std::uint64_t epochs = 0;       // every epoch of the log (rawconv's lines)
  std::uint64_t without_utc = 0;  // of those, the ones with no UTC time (never selected)
  bool read_failed = false;       // the log could not be read to its end (or from its start)
};

// Called with the bytes of the log read so far (after each block).
using ReadProgress = std::function<void(std::uint64_t bytes)>;

// Walks the whole log from its start, calling `on_epoch` for each selected epoch in log order.
WalkResult walk_log(std::FILE* log, const TimeSelection& selection,
                    const std::function<void(const PlotEpoch&)>& on_epoch,
                    const ReadProgress& progress = {});

// The UTC time of the first epoch that has one, reading no further than it.
std::optional<UtcSeconds> first_utc(std::FILE* log,
                                    std::optional<std::int64_t> week_floor_ms = std::nullopt);

// Seconds since 1970 of a UTC time from the exports' facts.
UtcSeconds utc_seconds(const UtcFields& t);

// A --from or --to value: a date and time ("2026-03-01T12:00:00Z", "2026-03-01 12:00", seconds
// and the Z optional) or a time of day alone ("12:00", "23:59:30"), which is taken as its first
// occurrence at or after a reference time (the start of the log, or the --from time for --to).
struct TimeArgument {
  bool time_of_day = false;
  UtcSeconds value = 0;  // seconds since 1970, or seconds of the day
  UtcSeconds resolve(UtcSeconds reference) const;
};
std::optional<TimeArgument> parse_time_argument(const std::string& text);

}  // namespace qx::rawplot
