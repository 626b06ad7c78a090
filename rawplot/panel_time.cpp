// The time panels of lines (altitude; satellites in the fix with the DOPs; error estimate) over
// one UTC axis with the signal strips (panel_signal.cpp), and the axis' labels under the last.
#include <algorithm>
#include <cmath>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

constexpr double kMaxDop = 20.0;  // higher DOPs run off the top of the panel

double y_of(const Rect& plot, const ValueScale& s, double v) { return value_y(plot, s, v); }
double x_of(const Rect& plot, const TimeAxis& axis, UtcSeconds t) { return time_x(plot, axis, t); }

// The count is one tick per 30 scaled pixels of height plus one, and at least two so that a scale
// has a step. A plot 150 high at scale 1 gives 150 / 30 + 1 = 6.
int value_ticks(const Rect& plot, double scale) {
  return std::max(2, static_cast<int>(plot.h / (30 * scale)) + 1);
}

// The background of a time panel: gaps shaded, grid lines at the time ticks, the frame.
void panel_base(Painter& p, const Rect& plot, const PlotData& d,
                const std::vector<TimeTick>& ticks) {
  p.colour(palette::kGapShade);
  const std::vector<bool>& gaps = d.gap_columns;
  // Adjacent gap columns become one rectangle. With columns 3, 4 and 5 set, c is 3 and e stops at
  // 6, so the fill starts at plot.x + 3 and is 3 wide. The header has no increment because both
  // paths through the body move c on.
  for (std::size_t c = 0; c < gaps.size();) {
    if (!gaps[c]) {
      ++c;
      continue;
    }
    std::size_t e = c;
    while (e < gaps.size() && gaps[e]) ++e;
    p.fill_rect(plot.x + static_cast<double>(c), plot.y, static_cast<double>(e - c), plot.h);
    c = e;
  }
  p.colour(palette::kGrid);
  cairo_set_line_width(p.cr(), 1.0);
  for (const TimeTick& tick : ticks) {
    // A line one pixel wide is sharp when its centre lies on a half pixel; on a whole coordinate
    // cairo would smear it over two.
    const double x = std::round(x_of(plot, d.axis, tick.time)) + 0.5;
    cairo_move_to(p.cr(), x, plot.y);
    cairo_line_to(p.cr(), x, plot.bottom());
  }
  cairo_stroke(p.cr());
}

// The half pixel inset puts the line on the plot's outermost pixels. The panels here call this
// last, so the frame lies over the grid, the shading and the curves.
void panel_frame(Painter& p, const Rect& plot) {
  p.colour(palette::kFrame);
  p.frame(plot.x + 0.5, plot.y + 0.5, plot.w - 1, plot.h - 1, 1.0);
}

// Horizontal grid lines at the scale's ticks, labelled on the left or the right.
void value_axis(Painter& p, const Rect& plot, const ValueScale& s, bool left, bool grid) {
  const std::vector<double> ticks = s.ticks();
  if (grid) {
    p.colour(palette::kGrid);
    cairo_set_line_width(p.cr(), 1.0);
    for (double v : ticks) {
      const double y = std::round(y_of(plot, s, v)) + 0.5;
      cairo_move_to(p.cr(), plot.x, y);
      cairo_line_to(p.cr(), plot.right(), y);
    }
    cairo_stroke(p.cr());
  }
  p.colour(palette::kMuted);
  p.font(p.font_size());
  for (double v : ticks) {
    const double y = y_of(plot, s, v);
    if (left)
      p.text(plot.x - 6 * p.scale(), y, s.label(v), 1.0, 0.5);
    else
      p.text(plot.right() + 6 * p.scale(), y, s.label(v), 0.0, 0.5);
  }
}

// One series as one stroked path: per column from its first point down and up through its
// lowest and highest to its last, joined to the column before unless a break came between.
void stroke_series(Painter& p, const Rect& plot, const ValueScale& s, const SeriesReducer& series,
                   const Rgb& colour, double width) {
  cairo_t* cr = p.cr();
  // The clip cuts off values beyond the scale, such as large DOPs, and the restore lifts it again
  // for the labels and frame drawn later. It reaches one pixel past the top and bottom because a
  // curve lying on the scale's end has half its stroke outside the plot.
  cairo_save(cr);
  cairo_rectangle(cr, plot.x, plot.y - 1, plot.w, plot.h + 2);
  cairo_clip(cr);
  bool have_previous = false;
  const std::vector<Column>& columns = series.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column& col = columns[c];
    if (col.count == 0) continue;
    const double x = plot.x + static_cast<double>(c) + 0.5;
    // The first drawn column has to open the path with a move, whatever its joined flag says.
    // Columns without values were skipped above, so a joined column is linked straight across
    // them.
    if (col.joined && have_previous)
      cairo_line_to(cr, x, y_of(plot, s, col.first));
    else
      cairo_move_to(cr, x, y_of(plot, s, col.first));
    // A column with first 5, low 2, high 9 and last 7 is traced 5, 2, 9, 7 at one x, so a short
    // spike stays visible however many samples share the column.
    if (col.low != col.high) {
      cairo_line_to(cr, x, y_of(plot, s, col.low));
      cairo_line_to(cr, x, y_of(plot, s, col.high));
    }
    cairo_line_to(cr, x, y_of(plot, s, col.last));
    have_previous = true;
  }
  p.colour(colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void altitude_panel(Painter& p, const PageLayout& l, const PlotData& d,
                    const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.altitude_plot;
  draw_panel_title(p, l.altitude_panel, "Altitude above the ellipsoid (m)");
  panel_base(p, plot, d, ticks);
  if (d.altitude.empty()) {
    no_data(p, plot, "no altitude with a fix");
  } else {
    // The scale fits the data rather than starting at 0, so small changes at a great height can
    // still be seen.
    const ValueScale s =
        nice_scale(d.altitude.low(), d.altitude.high(), value_ticks(plot, l.scale));
    value_axis(p, plot, s, true, true);
    stroke_series(p, plot, s, d.altitude, palette::kAltitude, 1.5 * l.scale);
  }
  panel_frame(p, plot);
}

void sats_panel(Painter& p, const PageLayout& l, const PlotData& d,
                const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.sats_plot;
  // The long title where the row leaves room for the legend beside it.
  const char* title = l.sats_panel.w >= 760 * l.scale
                          ? "Satellites in the fix (left) and DOP (right)"
                          : "Satellites (left), DOP (right)";
  const double title_end = draw_panel_title(p, l.sats_panel, title);
  draw_legend(p, {l.sats_panel.x, l.sats_panel.y, plot.right() - l.sats_panel.x, l.sats_panel.h},
              {{palette::kSats, "satellites"},
               {palette::kPdop, "PDOP"},
               {palette::kHdop, "HDOP"},
               {palette::kVdop, "VDOP"}},
              title_end);
  panel_base(p, plot, d, ticks);
  // Satellites on the left; the DOPs on the right on as many steps, so one grid serves both.
  const double sats_high = std::max(d.sats.empty() ? 0.0 : d.sats.high(), 4.0);
  const ValueScale sats = nice_scale(0, sats_high, std::min(value_ticks(plot, l.scale), 7));
  // The DOP axis takes over this number of steps, or its labels would miss the grid lines. With at
  // most 12 satellites and 7 ticks the step is 2, which makes 6 steps.
  const double steps = std::round((sats.high - sats.low) / sats.step);
  double dop_high = 0;
  for (const SeriesReducer* r : {&d.pdop, &d.hdop, &d.vdop}) {
    if (!r->empty()) dop_high = std::max(dop_high, r->high());
  }
  ValueScale dop;
  // A highest DOP of 3.1 over 6 steps is 0.52 a step, rounded up to 1, so the axis ends at 6.
  // nice_scale could choose another number of steps. Rounding up can also put the top above
  // kMaxDop: 20 / 6 gives a step of 5 and a top of 30.
  dop.step = nice_step(std::clamp(dop_high, 1.0, kMaxDop) / steps);
  dop.low = 0;
  dop.high = dop.step * steps;
  dop.decimals = dop.step < 1 ? (dop.step < 0.1 ? 2 : 1) : 0;
  value_axis(p, plot, sats, true, true);
  value_axis(p, plot, dop, false, false);
  const double w = 1.4 * l.scale;
  // Later curves cover earlier ones, so the satellites end up on top.
  stroke_series(p, plot, dop, d.vdop, palette::kVdop, w);
  stroke_series(p, plot, dop, d.hdop, palette::kHdop, w);
  stroke_series(p, plot, dop, d.pdop, palette::kPdop, w);
  stroke_series(p, plot, sats, d.sats, palette::kSats, 1.8 * l.scale);
  panel_frame(p, plot);
}

void error_panel(Painter& p, const PageLayout& l, const PlotData& d,
                 const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.error_plot;
  draw_panel_title(p, l.error_panel, "Error estimate (m)");
  panel_base(p, plot, d, ticks);
  // The axis spans at least 0 to 10 m, so an error of a metre or two does not fill the height, and
  // an empty series still gets an axis.
  const double high = std::max(d.error.empty() ? 0.0 : d.error.high(), 10.0);
  const ValueScale s = nice_scale(0, high, value_ticks(plot, l.scale));
  value_axis(p, plot, s, true, true);
  if (d.error.empty())
    no_data(p, plot, "no error estimate with a fix");
  else
    stroke_series(p, plot, s, d.error, palette::kError, 1.5 * l.scale);
  panel_frame(p, plot);
}

void time_labels(Painter& p, const PageLayout& l, const PlotData& d,
                 const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.error_plot;
  const double line = l.font * 1.35;
  const double right_edge = l.width - 4 * l.scale;
  p.font(l.font);
  for (const TimeTick& tick : ticks) {
    const double x = x_of(plot, d.axis, tick.time);
    p.colour(palette::kText);
    const double w = p.text_width(tick.text);
    // Labels are centred on their tick but pushed left where they would pass the page's edge. With
    // the edge at 996 and a label 40 wide, the centre goes no further than 976.
    p.text(std::min(x, right_edge - w / 2), l.time_labels_y, tick.text, 0.5, 0.0);
    if (!tick.date.empty()) {
      p.colour(palette::kMuted);
      const double dw = p.text_width(tick.date);
      p.text(std::min(x, right_edge - dw / 2), l.time_labels_y + line, tick.date, 0.5, 0.0);
    }
  }
  p.colour(palette::kMuted);
  p.text(l.error_panel.x, l.time_labels_y, "UTC", 0.0, 0.0);
}

}  // namespace

void no_data(Painter& p, const Rect& plot, const std::string& text) {
  p.colour(palette::kMuted);
  p.font(p.font_size());
  p.text(plot.x + plot.w / 2, plot.y + plot.h / 2, text, 0.5, 0.5);
}

void draw_time_panels(Painter& p, const PageLayout& l, const PlotData& d) {
  // One set of ticks serves all the panels, so their grid lines and the labels below agree. A plot
  // 850 wide at scale 1 allows 8 ticks.
  const int max_ticks = std::max(2, static_cast<int>(l.error_plot.w / (100 * l.scale)));
  const std::vector<TimeTick> ticks = time_ticks(d.axis.start(), d.axis.end(), max_ticks);
  altitude_panel(p, l, d, ticks);
  sats_panel(p, l, d, ticks);
  draw_signal_panel(p, l, d, ticks);
  error_panel(p, l, d, ticks);
  time_labels(p, l, d, ticks);
}

}  // namespace qx::rawplot
