// A raw log read into the drawing data of one page. The log is walked three times, each time
// keeping only what has a bounded size: first the epochs, their time range, the gaps and the mean
// position; then every time series reduced to the page's pixel columns, the extent of the track
// around the mean, the sky tracks and the signal strips; last the track's cells, now that its
// scale is known. Memory depends on the page, never on the length of the log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "epoch_walk.h"
#include "plot_data.h"
#include "sky.h"
#include "strips.h"
#include "track.h"

namespace qx::rawplot {

struct GapSpan {
  UtcSeconds from = 0;  // the epoch before the gap
  UtcSeconds to = 0;    // the epoch after it
  std::int64_t seconds() const { return to - from; }
};

// The header's facts and what the later walks need.
struct LogSummary {
  WalkResult walk;
  std::uint64_t selected = 0;  // epochs drawn (every epoch with a UTC time in the selection)
  std::uint64_t with_fix = 0;  // of those, the ones with a fix
  std::optional<UtcSeconds> first, last;  // UTC of the first and last epoch drawn, in log order
  UtcSeconds earliest = 0, latest = 0;    // the time range they span
  std::uint64_t gap_count = 0;
  std::vector<GapSpan> longest_gaps;  // at most kShownGaps of them, in time order
  MeanPosition mean_fixed;            // of the positions with a fix
  MeanPosition mean_any;              // of every position (used when none had a fix)
  static constexpr std::size_t kShownGaps = 4;
};

// The pixel room the data is reduced to.
struct DataShape {
  std::size_t time_columns = 1;
  double track_width = 1, track_height = 1;  // the track's plotting area, px
  int track_factor = 1;                      // grid cells per pixel
};

struct PlotData {
  LogSummary summary;
  TimeAxis axis;
  // Altitude, DOPs and error estimate with a fix; speed and course (km/h, degrees) of every 81
  // that holds them; the satellites in the fix, tracked and above the mask of every epoch.
  SeriesReducer altitude, speed, course, sats, tracked, above_mask, pdop, hdop, vdop, error;
  bool course_magnetic = false;   // some course was a magnetic heading (the setup record's)
  std::vector<bool> gap_columns;  // columns that lie inside a gap in time
  FixStrip fix_kinds;
  SignalStrips signal;
  SkyTracks sky;
  // The ground track: the positions around their mean, the view and the cells drawn.
  LocalFrame frame;
  TrackExtent extent;
  std::optional<EastNorth> first_point, last_point;  // first and last position with a fix
  TrackView view;
  TrackGrid grid;
  bool read_failed = false;

  std::array<SeriesReducer*, 10> series() {
    return {&altitude, &speed, &course, &sats, &tracked, &above_mask, &pdop, &hdop, &vdop, &error};
  }
  std::array<const SeriesReducer*, 10> series() const {
    return {&altitude, &speed, &course, &sats, &tracked, &above_mask, &pdop, &hdop, &vdop, &error};
  }
};

// Fraction of the work done (0..1), after each block of the log read.
using PlotProgress = std::function<void(double fraction)>;

// Reads `log` (from its start; it must be seekable) into the data of a page of `shape`.
PlotData read_plot_data(std::FILE* log, const TimeSelection& selection, const DataShape& shape,
                        const PlotProgress& progress = {});

}  // namespace qx::rawplot
