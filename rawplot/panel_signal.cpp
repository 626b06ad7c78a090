// The signal strips: one strip per channel over the time axis, coloured by the mean signal of
// each column, white where the channel moved to another PRN, labelled with the PRN of each run,
// and the colour scale beside them. The ten strips are one image of one pixel per column.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

constexpr auto kChannels = static_cast<int>(Epoch::kChannels);

struct StripRows {
  double top;     // of the plotting area
  double height;  // of one strip
  double gap;     // between strips
  double middle(int k) const { return top + k * (height + gap) + height / 2; }
};

double luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The column is a double because labels sit at fractional positions; it is cut down to the column
// it falls in and must be within the strip.
const SignalStrips::Cell& cell(const PlotData& d, int channel, double column) {
  return d.signal.cell(static_cast<std::size_t>(channel), static_cast<std::size_t>(column));
}

// Places the cell's mean within the scale: 45 on a scale from 30 to 50 gives 0.75. Callers pass
// only cells with a nonzero count.
Rgb colour_of(const SignalStrips::Cell& c, const ValueScale& scale) {
  return signal_colour((c.mean() - scale.low) / (scale.high - scale.low));
}

void draw_strips(Painter& p, const Rect& plot, const PlotData& d, const ValueScale& scale,
                 const StripRows& rows) {
  const int width = static_cast<int>(d.signal.columns());
  const int height = std::max(1, static_cast<int>(std::round(plot.h)));
  const std::uint32_t white = 0xFFFFFF, empty = pack_rgb(palette::kEmptyStrip);
  p.pixels(plot.x, plot.y, width, height, [&](int x, int y) {
    const int k = static_cast<int>(y / (rows.height + rows.gap));
    if (k >= kChannels || y - k * (rows.height + rows.gap) >= rows.height) return white;
    const SignalStrips::Cell& c = cell(d, k, x);
    const bool new_prn =
        x > 0 && c.count > 0 && cell(d, k, x - 1).count > 0 && cell(d, k, x - 1).prn != c.prn;
    return c.count == 0 ? empty : new_prn ? white : pack_rgb(colour_of(c, scale));
  });
}

// Channel numbers on the left; PRN labels at the start of each run of one PRN (again every few
// hundred pixels on a long run) where the run is wide enough for them.
void draw_labels(Painter& p, const PageLayout& l, const PlotData& d, const ValueScale& scale,
                 const StripRows& rows) {
  const Rect& plot = l.signal_plot;
  const int width = static_cast<int>(d.signal.columns());
  for (int k = 0; k < kChannels; ++k) {
    const double middle = rows.middle(k);
    p.colour(palette::kMuted);
    // Capped by the strip height, so labels on a low page do not run into the next strip.
    p.font(std::min(l.font * 0.85, rows.height * 0.9));
    p.text(plot.x - 6 * l.scale, middle, "ch " + std::to_string(k + 1), 1.0, 0.5);
    p.font(std::min(l.font * 0.82, rows.height * 0.8));
    for (int x = 0; x < width;) {
      const SignalStrips::Cell& start = cell(d, k, x);
      if (start.count == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && cell(d, k, end).count != 0 && cell(d, k, end).prn == start.prn) ++end;
      const std::string label = std::to_string(start.prn);
      const double room = p.text_width(label) + 6 * l.scale;
      // A run from column 100 to 600 at scale 1 with 20 px of room gets labels at 100 and 420; at
      // 740 it has ended. A run narrower than the room gets none.
      for (double at = x; at + room <= end; at += 320 * l.scale) {
        // Dark text on light colours and white on dark ones, judged by the column where the label
        // starts.
        p.colour(luminance(colour_of(cell(d, k, at), scale)) > 0.45 ? palette::kText
                                                                    : rgb(0xFFFFFF));
        p.text(plot.x + at + 3 * l.scale, middle, label, 0.0, 0.5);
      }
      x = end;
    }
  }
}

void draw_colour_scale(Painter& p, const PageLayout& l, const ValueScale& scale) {
  const Rect& plot = l.signal_plot;
  const double bar_x = plot.right() + 8 * l.scale;
  const double bar_w = 9 * l.scale;
  // Runs from the bottom up, so offset 0, the low end of the scale, lies at the foot of the bar.
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, plot.bottom(), 0, plot.y);
  // Nine stops sample the signal colours at every eighth; cairo blends between them.
  for (int i = 0; i <= 8; ++i) {
    const Rgb c = signal_colour(i / 8.0);
    cairo_pattern_add_color_stop_rgb(ramp, i / 8.0, c.r, c.g, c.b);
  }
  cairo_set_source(p.cr(), ramp);
  p.fill_rect(bar_x, plot.y, bar_w, plot.h);
  cairo_pattern_destroy(ramp);
  p.colour(palette::kMuted);
  p.font(l.font * 0.85);
  for (double v : scale.ticks()) {
    p.text(bar_x + bar_w + 4 * l.scale, value_y(plot, scale, v), scale.label(v), 0.0, 0.5);
  }
}

}  // namespace

void draw_signal_panel(Painter& p, const PageLayout& l, const PlotData& d,
                       const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.signal_plot;
  draw_panel_title(p, l.signal_panel, "Signal by channel (labelled with the PRN tracked)");
  ValueScale scale =
      nice_scale(d.signal.empty() ? 0 : d.signal.low(), d.signal.empty() ? 1 : d.signal.high(), 4);
  scale.pad = 0;  // the colour bar spans the scale exactly
  const double gap = std::max(1.0, std::round(2 * l.scale));
  const StripRows rows{plot.y, (plot.h - gap * (kChannels - 1)) / kChannels, gap};
  draw_strips(p, plot, d, scale, rows);

  // The time grid shows through as thin marks over the strips.
  p.colour(palette::kFrame, 0.5);
  cairo_set_line_width(p.cr(), 1.0);
  for (const TimeTick& tick : ticks) {
    const double x = std::round(time_x(plot, d.axis, tick.time)) + 0.5;
    cairo_move_to(p.cr(), x, plot.y);
    cairo_line_to(p.cr(), x, plot.bottom());
  }
  cairo_stroke(p.cr());

  draw_labels(p, l, d, scale, rows);
  draw_colour_scale(p, l, scale);
  if (d.signal.empty()) no_data(p, plot, "no channel had a signal");
}

}  // namespace qx::rawplot
