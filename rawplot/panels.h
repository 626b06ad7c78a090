// The panels of the page, each drawn into its rectangles of the layout.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "layout.h"
#include "painter.h"
#include "plot_log.h"

namespace qx::rawplot {

void draw_track_panel(Painter& p, const PageLayout& l, const PlotData& d);
void draw_sky_panel(Painter& p, const PageLayout& l, const PlotData& d);
// The four time panels and the shared time axis under them; the signal strips among them.
void draw_time_panels(Painter& p, const PageLayout& l, const PlotData& d);
void draw_signal_panel(Painter& p, const PageLayout& l, const PlotData& d,
                       const std::vector<TimeTick>& ticks);

// Where a time and a value fall in a plotting area.
inline double time_x(const Rect& plot, const TimeAxis& axis, UtcSeconds t) {
  return plot.x + axis.offset(t);
}
inline double value_y(const Rect& plot, const ValueScale& s, double v) {
  return plot.bottom() - (v - s.view_low()) / (s.view_high() - s.view_low()) * plot.h;
}
// Where a point of a series is drawn: as value_y, but a value beyond the axis' end ticks (a DOP
// above the panel's limit) runs along the middle of the pad there, inside the frame.
inline double series_y(const Rect& plot, const ValueScale& s, double v) {
  const double beyond = s.pad / 2 * (s.high - s.low);
  return value_y(plot, s, std::clamp(v, s.low - beyond, s.high + beyond));
}
// A muted note in the middle of a plotting area that has nothing to show.
void no_data(Painter& p, const Rect& plot, const std::string& text);

// A panel's title at its top left, and legend entries right-aligned in the same row.
// The title returns where it ends; the legend keeps clear of that, in smaller type where the row
// is narrow, and is left out where even that does not fit.
double draw_panel_title(Painter& p, const Rect& panel, const std::string& title);
struct LegendEntry {
  Rgb colour;
  std::string label;
  enum class Mark { line, dot, ring, square } mark = Mark::line;
};
void draw_legend(Painter& p, const Rect& panel, const std::vector<LegendEntry>& entries,
                 double title_end);

}  // namespace qx::rawplot
