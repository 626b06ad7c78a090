/*
 * Builds one page's drawing data in three walks over the same selection of the log, where each
 * walk depends on what the one before it found. The first gathers the totals, the time range and
 * two running means. The second needs those for its time axis and local origin, and fills the
 * series, strips, sky and track extent. The third needs that extent to scale the grid of track
 * cells. An early return leaves the later parts of PlotData at their defaults.
 */
#include "plot_log.h"

#include <algorithm>
#include <cmath>

namespace qx::rawplot {

namespace {

constexpr int kWalks = 3;

// The header's facts: counts, times, gaps and the mean position.
void summarise(LogSummary& s, const PlotEpoch& e) {
  ++s.selected;
  if (e.facts.fix.kind != FixKind::none) ++s.with_fix;
  // Log times need not rise, so the range is kept apart from the first and last epoch: times 100,
  // 90, 110 give first 100 and last 110, but earliest 90 and latest 110.
  if (!s.first) {
    s.first = e.utc;
    s.earliest = s.latest = e.utc;
  }
  s.last = e.utc;
  s.earliest = std::min(s.earliest, e.utc);
  s.latest = std::max(s.latest, e.utc);
  if (e.gap) {
    ++s.gap_count;
    // Keep the longest few, the earlier one first among equals.
    const GapSpan gap{e.previous_utc, e.utc};
    auto& kept = s.longest_gaps;
    // During the walk the list is ordered longest first, so back() is the shortest gap kept. With
    // 50, 40, 30 and 20 s kept, a gap of 35 s drops the 20 and goes in before the 30, while
    // another gap of 20 s is left out because it is not longer.
    if (kept.size() < LogSummary::kShownGaps || gap.seconds() > kept.back().seconds()) {
      if (kept.size() == LogSummary::kShownGaps) kept.pop_back();
      const auto at = std::find_if(kept.begin(), kept.end(),
                                   [&](const GapSpan& g) { return g.seconds() < gap.seconds(); });
      kept.insert(at, gap);
    }
  }
  if (e.position) {
    s.mean_any.add(*e.position);
    if (e.facts.fix.kind != FixKind::none) s.mean_fixed.add(*e.position);
  }
}

// The positions that set the track's mean and extent: those with a fix, or every one when none
// had a fix.
bool counts_for_track(const PlotEpoch& e, bool any_fixed) {
  return e.position && (!any_fixed || e.facts.fix.kind != FixKind::none);
}

class SeriesPass {
 public:
  SeriesPass(PlotData& d, bool any_fixed) : d_(d), any_fixed_(any_fixed) {}

  void add(const PlotEpoch& e) {
    const std::size_t column = d_.axis.column(e.utc);
    if (e.gap) {
      // The breaks come before this epoch's values are added, otherwise its first points would be
      // joined to those before the gap.
      for (SeriesReducer* r : d_.series()) r->interrupt();
      d_.sky.interrupt();
      d_.signal.interrupt();
      d_.fix_kinds.interrupt();
      last_course_.reset();
      const std::size_t from = d_.axis.column(e.previous_utc);
      // Only the columns strictly between the two epochs are marked: from column 10 to column 14
      // these are 11, 12 and 13. Neighbouring or equal columns mark nothing.
      for (std::size_t c = from + 1; c < column; ++c) d_.gap_columns[c] = true;
    }
    const bool fixed = e.facts.fix.kind != FixKind::none;
    d_.fix_kinds.add(column, e.facts.fix.kind);
    d_.sats.add(column, e.facts.fix_sats);
    d_.tracked.add(column, e.epoch.tracked);
    d_.above_mask.add(column, e.epoch.above_mask);
    add_velocity(column, e.velocity);
    if (fixed) {
      d_.pdop.add(column, e.facts.pdop / 100.0);
      d_.hdop.add(column, e.facts.hdop / 100.0);
      d_.vdop.add(column, e.facts.vdop / 100.0);
      d_.error.add(column, e.epoch.err);
    } else {
      // Without a fix these four get no value, and their lines break instead of running on to the
      // next fix.
      for (SeriesReducer* r : {&d_.pdop, &d_.hdop, &d_.vdop, &d_.error}) r->interrupt();
    }
    if (e.facts.altitude_m)
      d_.altitude.add(column, *e.facts.altitude_m);
    else
      d_.altitude.interrupt();
    d_.signal.add_epoch(column, e.epoch);
    for (const EpochChannel& ch : e.epoch.channel) {
      // The upper limit guards the narrowing cast below, where 257 would turn into PRN 1.
      if (ch.state != 0 && ch.prn != 0 && ch.prn <= 255)
        d_.sky.add(static_cast<std::uint8_t>(ch.prn), ch.elevation, ch.azimuth);
    }
    // This must follow the channel loop: it moves the epoch number on, so that the satellites just
    // added count as seen in the epoch before the next one.
    d_.sky.next_epoch();
    if (counts_for_track(e, any_fixed_)) {
      const EastNorth p = d_.frame.to_local(*e.position);
      d_.extent.add(p);
      if (fixed || !any_fixed_) {
        if (!d_.first_point) d_.first_point = p;
        d_.last_point = p;
      }
    }
  }

 private:
  // A course that crosses north (a step of more than half a turn) is not joined across the
  // frame: the line breaks there.
  void add_velocity(std::size_t column, const std::optional<Velocity>& v) {
    if (!v) {
      d_.speed.interrupt();
      d_.course.interrupt();
      last_course_.reset();
      return;
    }
    d_.speed.add(column, v->kmh);
    if (!v->course_deg) {
      d_.course.interrupt();
      last_course_.reset();
      return;
    }
    // From 350 to 10 degrees the difference is 340, so the line breaks; from 170 to 190 it is 20
    // and the line goes on. A step of exactly 180 does not break it.
    if (last_course_ && std::abs(*v->course_deg - *last_course_) > 180) d_.course.interrupt();
    d_.course_magnetic = d_.course_magnetic || v->course_magnetic;
    d_.course.add(column, *v->course_deg);
    last_course_ = v->course_deg;
  }

  PlotData& d_;
  bool any_fixed_;
  std::optional<double> last_course_;
};

}  // namespace

PlotData read_plot_data(std::FILE* log, const TimeSelection& selection, const DataShape& shape,
                        const PlotProgress& progress) {
  PlotData d;
  std::uint64_t size = 0;
  if (std::fseek(log, 0, SEEK_END) == 0) {
    const long end = std::ftell(log);
    if (end > 0) size = static_cast<std::uint64_t>(end);
  }
  int walk = 0;
  // The walk number is captured by reference, so each ++walk moves the reports on by a third:
  // halfway through the second walk gives (1 + 0.5) / 3 = 0.5. A size of 0 turns the reports off
  // but not the reading.
  auto on_bytes = [&](std::uint64_t bytes) {
    if (progress && size > 0)
      progress((walk + std::min(1.0, static_cast<double>(bytes) / static_cast<double>(size))) /
               kWalks);
  };

  LogSummary& s = d.summary;
  s.walk = walk_log(
      log, selection, [&](const PlotEpoch& e) { summarise(s, e); }, on_bytes);
  std::sort(s.longest_gaps.begin(), s.longest_gaps.end(),
            [](const GapSpan& a, const GapSpan& b) { return a.from < b.from; });
  d.read_failed = s.walk.read_failed;
  if (s.selected == 0 || d.read_failed) return d;

  ++walk;
  const std::size_t columns = std::max<std::size_t>(shape.time_columns, 1);
  // The axis spans the part asked for, or the data where no end was asked.
  d.axis = TimeAxis(selection.from.value_or(s.earliest), selection.to.value_or(s.latest), columns);
  for (SeriesReducer* r : d.series()) *r = SeriesReducer(columns);
  d.gap_columns.assign(columns, false);
  d.fix_kinds = FixStrip(columns);
  d.signal = SignalStrips(columns);
  const bool any_fixed = s.mean_fixed.count() > 0;
  // The origin must come from the same positions that counts_for_track accepts; any_fixed decides
  // both.
  d.frame = LocalFrame(any_fixed ? s.mean_fixed.mean() : s.mean_any.mean());
  SeriesPass series(d, any_fixed);
  const WalkResult second = walk_log(
      log, selection, [&](const PlotEpoch& e) { series.add(e); }, on_bytes);
  d.read_failed = second.read_failed;
  // With an empty extent there is nothing to scale a view to, so the view and the grid stay at
  // their defaults.
  if (d.read_failed || d.extent.empty) return d;

  ++walk;
  d.view = TrackView(d.extent, shape.track_width, shape.track_height);
  d.grid = TrackGrid(d.view, shape.track_factor);
  const WalkResult third = walk_log(
      log, selection,
      [&](const PlotEpoch& e) {
        // The break for a gap comes before this epoch's position is added. The grid takes
        // positions without a fix too, with their fix kind, although the extent may have been set
        // by fixed ones alone.
        if (e.gap) d.grid.interrupt();
        if (e.position)
          d.grid.add(d.frame.to_local(*e.position), e.facts.fix.kind);
        else
          d.grid.interrupt();
      },
      on_bytes);
  d.read_failed = third.read_failed;
  return d;
}

}  // namespace qx::rawplot
