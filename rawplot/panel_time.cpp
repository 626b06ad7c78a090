// The time panels of lines (altitude; speed and course; satellites in the fix, tracked and above
// the mask; DOPs; error estimate) and the fix kind strip over one UTC axis with the signal strips
// (panel_signal.cpp), and the axis' labels under the last.
#include <algorithm>
#include <cmath>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

constexpr double kMaxDop = 20.0;  // higher DOPs run along the top of the panel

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
  cairo_save(cr);
  cairo_rectangle(cr, plot.x, plot.y - 1, plot.w, plot.h + 2);
  cairo_clip(cr);
  bool have_previous = false;
  const std::vector<Column>& columns = series.columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column& col = columns[c];
    if (col.count == 0) continue;
    const double x = plot.x + static_cast<double>(c) + 0.5;
    if (col.joined && have_previous)
      cairo_line_to(cr, x, series_y(plot, s, col.first));
    else
      cairo_move_to(cr, x, series_y(plot, s, col.first));
    if (col.low != col.high) {
      cairo_line_to(cr, x, series_y(plot, s, col.low));
      cairo_line_to(cr, x, series_y(plot, s, col.high));
    }
    cairo_line_to(cr, x, series_y(plot, s, col.last));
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

// The legend's row is the panel's title row, up to the end of the plotting area.
void panel_legend(Painter& p, const Rect& panel, const Rect& plot,
                  const std::vector<LegendEntry>& entries, double title_end) {
  draw_legend(p, {panel.x, panel.y, plot.right() - panel.x, panel.h}, entries, title_end);
}

void speed_panel(Painter& p, const PageLayout& l, const PlotData& d,
                 const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.speed_plot;
  const double title_end = draw_panel_title(
      p, l.speed_panel,
      l.speed_panel.w >= 760 * l.scale ? "Speed (km/h, left) and course (degrees, right)"
                                       : "Speed (km/h), course (\u00B0)");
  panel_legend(p, l.speed_panel, plot,
               {{palette::kSpeed, "speed"},
                {palette::kCourse, d.course_magnetic ? "course (magnetic)" : "course"}},
               title_end);
  panel_base(p, plot, d, ticks);
  if (d.speed.empty()) {
    no_data(p, plot, "no speed in the log");
    panel_frame(p, plot);
    return;
  }
  const double high = std::max(d.speed.high(), 1.0);
  const ValueScale speed = nice_scale(0, high, value_ticks(plot, l.scale));
  // The course on a fixed axis of quarter turns (half turns where the panel is low).
  ValueScale course;
  course.low = 0;
  course.high = 360;
  course.step = plot.h / 4 >= 1.4 * l.font ? 90 : 180;
  value_axis(p, plot, speed, true, true);
  value_axis(p, plot, course, false, false);
  stroke_series(p, plot, course, d.course, palette::kCourse, 1.0 * l.scale);
  stroke_series(p, plot, speed, d.speed, palette::kSpeed, 1.5 * l.scale);
  panel_frame(p, plot);
}

void sats_panel(Painter& p, const PageLayout& l, const PlotData& d,
                const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.sats_plot;
  const double title_end = draw_panel_title(p, l.sats_panel, "Satellites");
  panel_legend(p, l.sats_panel, plot,
               {{palette::kSats, "in the fix"},
                {palette::kSatsTracked, "tracked"},
                {palette::kSatsAboveMask, "above the mask"}},
               title_end);
  panel_base(p, plot, d, ticks);
  double high = 4.0;
  for (const SeriesReducer* r : {&d.sats, &d.tracked, &d.above_mask}) {
    if (!r->empty()) high = std::max(high, r->high());
  }
  const ValueScale s = nice_scale(0, high, std::min(value_ticks(plot, l.scale), 7));
  value_axis(p, plot, s, true, true);
  value_axis(p, plot, s, false, false);
  stroke_series(p, plot, s, d.above_mask, palette::kSatsAboveMask, 1.4 * l.scale);
  stroke_series(p, plot, s, d.tracked, palette::kSatsTracked, 1.4 * l.scale);
  stroke_series(p, plot, s, d.sats, palette::kSats, 1.8 * l.scale);
  panel_frame(p, plot);
}

void dop_panel(Painter& p, const PageLayout& l, const PlotData& d,
               const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.dop_plot;
  const double title_end = draw_panel_title(p, l.dop_panel, "Dilution of precision, with a fix");
  panel_legend(p, l.dop_panel, plot,
               {{palette::kPdop, "PDOP"}, {palette::kHdop, "HDOP"}, {palette::kVdop, "VDOP"}},
               title_end);
  panel_base(p, plot, d, ticks);
  double high = 0;
  for (const SeriesReducer* r : {&d.pdop, &d.hdop, &d.vdop}) {
    if (!r->empty()) high = std::max(high, r->high());
  }
  const ValueScale s = nice_scale(0, std::clamp(high, 1.0, kMaxDop), value_ticks(plot, l.scale));
  value_axis(p, plot, s, true, true);
  if (d.pdop.empty()) {
    no_data(p, plot, "no DOP with a fix");
  } else {
    const double w = 1.4 * l.scale;
    stroke_series(p, plot, s, d.vdop, palette::kVdop, w);
    stroke_series(p, plot, s, d.hdop, palette::kHdop, w);
    stroke_series(p, plot, s, d.pdop, palette::kPdop, w);
  }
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

// The fix kind of each column as one image: the kinds seen in a column share its height, the
// better above; empty columns pale, those inside a gap shaded.
void fix_panel(Painter& p, const PageLayout& l, const PlotData& d) {
  const Rect& plot = l.fix_plot;
  const double title_end = draw_panel_title(p, l.fix_panel, "Fix kind");
  std::vector<LegendEntry> legend;
  for (const FixKind kind : kFixKindOrder)
    legend.push_back({fix_kind_colour(kind), fix_kind_label(kind), LegendEntry::Mark::square});
  panel_legend(p, l.fix_panel, plot, legend, title_end);
  const int width = static_cast<int>(d.fix_kinds.columns());
  const int height = std::max(1, static_cast<int>(std::round(plot.h)));
  std::vector<std::vector<std::uint32_t>> bands(16);  // a column's pixels by its set of kinds
  for (std::uint8_t set = 1; set < 16; ++set) {
    std::vector<Rgb> colours;
    for (const FixKind kind : kFixKindOrder) {
      if ((set & fix_kind_bit(kind)) != 0) colours.push_back(fix_kind_colour(kind));
    }
    for (int y = 0; y < height; ++y)
      bands[set].push_back(pack_rgb(colours[static_cast<std::size_t>(y) * colours.size() /
                                            static_cast<std::size_t>(height)]));
  }
  const std::uint32_t empty = pack_rgb(palette::kEmptyStrip), gap = pack_rgb(palette::kGapShade);
  p.pixels(plot.x, plot.y, width, height, [&](int x, int y) -> std::uint32_t {
    const std::uint8_t set = d.fix_kinds.kinds(static_cast<std::size_t>(x)) & 0x0F;
    if (set != 0) return bands[set][static_cast<std::size_t>(y)];
    return d.gap_columns[static_cast<std::size_t>(x)] ? gap : empty;
  });
}

// The labels stand centred under their ticks, moved in only as far as keeps them clear of the
// "UTC" on the left and within the page on the right.
void time_labels(Painter& p, const PageLayout& l, const PlotData& d,
                 const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.fix_plot;
  const double line = l.font * 1.35;
  const double right_edge = l.width - 4 * l.scale;
  p.font(l.font);
  p.colour(palette::kMuted);
  const TextBox utc = p.text(l.fix_panel.x, l.time_labels_y, "UTC", 0.0, 0.0);
  const double left_edge = utc.x + utc.w + 8 * l.scale;
  auto label = [&](double x, double y, const std::string& text) {
    const double half = p.text_width(text) / 2;
    p.text(std::max(std::min(x, right_edge - half), left_edge + half), y, text, 0.5, 0.0);
  };
  for (const TimeTick& tick : ticks) {
    const double x = x_of(plot, d.axis, tick.time);
    p.colour(palette::kText);
    label(x, l.time_labels_y, tick.text);
    if (!tick.date.empty()) {
      p.colour(palette::kMuted);
      label(x, l.time_labels_y + line, tick.date);
    }
  }
}

}  // namespace

void no_data(Painter& p, const Rect& plot, const std::string& text) {
  p.colour(palette::kMuted);
  p.font(p.font_size());
  p.text(plot.x + plot.w / 2, plot.y + plot.h / 2, text, 0.5, 0.5);
}

void draw_time_panels(Painter& p, const PageLayout& l, const PlotData& d) {
  const int max_ticks = std::max(2, static_cast<int>(l.fix_plot.w / (100 * l.scale)));
  const std::vector<TimeTick> ticks = time_ticks(d.axis.start(), d.axis.end(), max_ticks);
  altitude_panel(p, l, d, ticks);
  speed_panel(p, l, d, ticks);
  sats_panel(p, l, d, ticks);
  dop_panel(p, l, d, ticks);
  draw_signal_panel(p, l, d, ticks);
  error_panel(p, l, d, ticks);
  fix_panel(p, l, d);
  time_labels(p, l, d, ticks);
}

}  // namespace qx::rawplot
