// A log read into rawplot's drawing data (all three walks) from a recipe of whole 81-84 frames
// and raw runs, on a small page: nothing crashes or hangs, and the data keeps its promises (no
// more epochs drawn than read, each reduced column within its lowest and highest value, speeds
// not negative and courses within a turn, the track's first point inside its extent).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame.h"
#include "frame_recipe.h"
#include "plot_log.h"

namespace {

constexpr std::size_t kTotals[] = {qx::kMsg81Total, qx::kMsg82Total, qx::kMsg83Total,
                                   qx::kMsg84Total};

void check(bool ok) {
  if (!ok) std::abort();
}

void check_series(const qx::rawplot::SeriesReducer& r) {
  for (const qx::rawplot::Column& c : r.columns()) {
    if (c.count == 0) continue;
    check(c.low <= c.first && c.first <= c.high && c.low <= c.last && c.last <= c.high);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> log = qx::fuzz::log_from_recipe(data, size, kTotals);
  if (log.empty()) log.push_back(0);
  std::FILE* file = fmemopen(log.data(), log.size(), "rb");
  if (file == nullptr) return 0;
  qx::rawplot::DataShape shape;
  shape.time_columns = 64;
  shape.track_width = 48;
  shape.track_height = 40;
  shape.track_factor = 2;
  const qx::rawplot::PlotData d = qx::rawplot::read_plot_data(file, {}, shape);
  std::fclose(file);
  const qx::rawplot::LogSummary& s = d.summary;
  check(s.selected + s.walk.without_utc == s.walk.epochs);
  check(s.with_fix <= s.selected);
  check(s.longest_gaps.size() <= qx::rawplot::LogSummary::kShownGaps);
  for (const qx::rawplot::SeriesReducer* r : d.series()) check_series(*r);
  check(d.speed.empty() || d.speed.low() >= 0);
  check(d.course.empty() || (d.course.low() >= 0 && d.course.high() < 360));
  if (d.first_point) {
    check(d.first_point->east >= d.extent.min_east && d.first_point->east <= d.extent.max_east);
    check(d.first_point->north >= d.extent.min_north && d.first_point->north <= d.extent.max_north);
  }
  return 0;
}
