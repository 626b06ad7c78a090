// The four time panels (altitude; satellites in the fix with the DOPs; signal by channel; error
// estimate) over one UTC axis, and the axis' labels under the last of them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

constexpr double kMaxDop = 20.0;  // higher DOPs run off the top of the panel

double y_of(const Rect& plot, const ValueScale& s, double v) {
  return plot.bottom() - (v - s.low) / (s.high - s.low) * plot.h;
}

double x_of(const Rect& plot, const TimeAxis& axis, UtcSeconds t) {
  return plot.x + axis.offset(t);
}

int value_ticks(const Rect& plot, double scale) {
  return std::max(2, static_cast<int>(plot.h / (30 * scale)) + 1);
}

// The background of a time panel: gaps shaded, grid lines at the time ticks, the frame.
void panel_base(Painter& p, const Rect& plot, const PlotData& d, const std::vector<TimeTick>& ticks) {
  p.colour(palette::kGapShade);
  const std::vector<bool>& gaps = d.gap_columns;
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
    const double x = std::round(x_of(plot, d.axis, tick.time)) + 0.5;
    cairo_move_to(p.cr(), x, plot.y);
    cairo_line_to(p.cr(), x, plot.bottom());
  }
  cairo_stroke(p.cr());
}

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
    if (left) p.text(plot.x - 6 * p.scale(), y, s.label(v), 1.0, 0.5);
    else p.text(plot.right() + 6 * p.scale(), y, s.label(v), 0.0, 0.5);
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
    if (col.joined && have_previous) cairo_line_to(cr, x, y_of(plot, s, col.first));
    else cairo_move_to(cr, x, y_of(plot, s, col.first));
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

void no_data(Painter& p, const Rect& plot, const std::string& text) {
  p.colour(palette::kMuted);
  p.font(p.font_size());
  p.text(plot.x + plot.w / 2, plot.y + plot.h / 2, text, 0.5, 0.5);
}

void altitude_panel(Painter& p, const PageLayout& l, const PlotData& d, const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.altitude_plot;
  draw_panel_title(p, l.altitude_panel, "Altitude above the ellipsoid (m)");
  panel_base(p, plot, d, ticks);
  if (d.altitude.empty()) {
    no_data(p, plot, "no altitude with a fix");
  } else {
    const ValueScale s = nice_scale(d.altitude.low(), d.altitude.high(), value_ticks(plot, l.scale));
    value_axis(p, plot, s, true, true);
    stroke_series(p, plot, s, d.altitude, palette::kAltitude, 1.5 * l.scale);
  }
  panel_frame(p, plot);
}

void sats_panel(Painter& p, const PageLayout& l, const PlotData& d, const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.sats_plot;
  // The long title where the row leaves room for the legend beside it.
  const char* title = l.sats_panel.w >= 760 * l.scale ? "Satellites in the fix (left) and DOP (right)"
                                                      : "Satellites (left), DOP (right)";
  const double title_end = draw_panel_title(p, l.sats_panel, title);
  draw_legend(p, {l.sats_panel.x, l.sats_panel.y, plot.right() - l.sats_panel.x, l.sats_panel.h},
              {{palette::kSats, "satellites"}, {palette::kPdop, "PDOP"}, {palette::kHdop, "HDOP"},
               {palette::kVdop, "VDOP"}},
              title_end);
  panel_base(p, plot, d, ticks);
  // Satellites on the left; the DOPs on the right on as many steps, so one grid serves both.
  const double sats_high = std::max(d.sats.empty() ? 0.0 : d.sats.high(), 4.0);
  const ValueScale sats = nice_scale(0, sats_high, std::min(value_ticks(plot, l.scale), 7));
  const double steps = std::round((sats.high - sats.low) / sats.step);
  double dop_high = 0;
  for (const SeriesReducer* r : {&d.pdop, &d.hdop, &d.vdop}) {
    if (!r->empty()) dop_high = std::max(dop_high, r->high());
  }
  ValueScale dop;
  dop.step = nice_step(std::clamp(dop_high, 1.0, kMaxDop) / steps);
  dop.low = 0;
  dop.high = dop.step * steps;
  dop.decimals = dop.step < 1 ? (dop.step < 0.1 ? 2 : 1) : 0;
  value_axis(p, plot, sats, true, true);
  value_axis(p, plot, dop, false, false);
  const double w = 1.4 * l.scale;
  stroke_series(p, plot, dop, d.vdop, palette::kVdop, w);
  stroke_series(p, plot, dop, d.hdop, palette::kHdop, w);
  stroke_series(p, plot, dop, d.pdop, palette::kPdop, w);
  stroke_series(p, plot, sats, d.sats, palette::kSats, 1.8 * l.scale);
  panel_frame(p, plot);
}

double luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

void signal_panel(Painter& p, const PageLayout& l, const PlotData& d, const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.signal_plot;
  draw_panel_title(p, l.signal_panel, "Signal by channel (labelled with the PRN tracked)");
  const ValueScale scale = nice_scale(d.signal.empty() ? 0 : d.signal.low(),
                                      d.signal.empty() ? 1 : d.signal.high(), 4);
  const auto channels = static_cast<int>(Epoch::kChannels);
  const double gap = std::max(1.0, std::round(2 * l.scale));
  const double strip = (plot.h - gap * (channels - 1)) / channels;
  const int width = static_cast<int>(d.signal.columns());
  const int height = std::max(1, static_cast<int>(std::round(plot.h)));

  // All ten strips are one image, one pixel per column, drawn unscaled.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(image);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto pack = [](const Rgb& c) {
    return static_cast<std::uint32_t>(std::lround(c.r * 255)) << 16 |
           static_cast<std::uint32_t>(std::lround(c.g * 255)) << 8 |
           static_cast<std::uint32_t>(std::lround(c.b * 255));
  };
  const std::uint32_t white = 0xFFFFFF, empty = pack(palette::kEmptyStrip);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const int k = static_cast<int>(y / (strip + gap));
    const bool in_strip = k < channels && y - k * (strip + gap) < strip;
    for (int x = 0; x < width; ++x) {
      if (!pixels || !in_strip) {
        row[static_cast<std::size_t>(x)] = white;
        continue;
      }
      const SignalStrips::Cell& cell = d.signal.cell(static_cast<std::size_t>(k), static_cast<std::size_t>(x));
      // A white column where the channel moved to another PRN, so each run stands apart.
      const SignalStrips::Cell* before =
          x > 0 ? &d.signal.cell(static_cast<std::size_t>(k), static_cast<std::size_t>(x - 1)) : nullptr;
      const bool new_prn = before != nullptr && before->count > 0 && cell.count > 0 && before->prn != cell.prn;
      row[static_cast<std::size_t>(x)] =
          cell.count == 0 ? empty
          : new_prn       ? white
                          : pack(signal_colour((cell.mean() - scale.low) / (scale.high - scale.low)));
    }
    if (pixels) std::copy(row.begin(), row.end(), reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride));
  }
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(p.cr(), image, plot.x, plot.y);
  cairo_pattern_set_filter(cairo_get_source(p.cr()), CAIRO_FILTER_NEAREST);
  cairo_rectangle(p.cr(), plot.x, plot.y, width, height);
  cairo_fill(p.cr());
  cairo_surface_destroy(image);

  // Gaps and the time grid show through as thin marks over the strips.
  p.colour(palette::kFrame, 0.5);
  cairo_set_line_width(p.cr(), 1.0);
  for (const TimeTick& tick : ticks) {
    const double x = std::round(x_of(plot, d.axis, tick.time)) + 0.5;
    cairo_move_to(p.cr(), x, plot.y);
    cairo_line_to(p.cr(), x, plot.bottom());
  }
  cairo_stroke(p.cr());

  // Channel numbers on the left; PRN labels at the start of each run of one PRN (again every
  // few hundred pixels on a long run) where the run is wide enough for them.
  const double label_size = std::min(l.font * 0.82, strip * 0.8);
  for (int k = 0; k < channels; ++k) {
    const double top = plot.y + k * (strip + gap);
    const double middle = top + strip / 2;
    p.colour(palette::kMuted);
    p.font(std::min(l.font * 0.85, strip * 0.9));
    p.text(plot.x - 6 * l.scale, middle, "ch " + std::to_string(k + 1), 1.0, 0.5);
    p.font(label_size);
    int x = 0;
    while (x < width) {
      const SignalStrips::Cell& start = d.signal.cell(static_cast<std::size_t>(k), static_cast<std::size_t>(x));
      if (start.count == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width) {
        const SignalStrips::Cell& c = d.signal.cell(static_cast<std::size_t>(k), static_cast<std::size_t>(end));
        if (c.count == 0 || c.prn != start.prn) break;
        ++end;
      }
      const std::string label = std::to_string(start.prn);
      const double room = p.text_width(label) + 6 * l.scale;
      const double every = 320 * l.scale;
      for (double at = x; at + room <= end; at += every) {
        const SignalStrips::Cell& c = d.signal.cell(static_cast<std::size_t>(k), static_cast<std::size_t>(at));
        const Rgb under = signal_colour((c.mean() - scale.low) / (scale.high - scale.low));
        p.colour(luminance(under) > 0.45 ? palette::kText : rgb(0xFFFFFF));
        p.text(plot.x + at + 3 * l.scale, middle, label, 0.0, 0.5);
      }
      x = end;
    }
  }

  // The colour scale at the right.
  const double bar_x = plot.right() + 8 * l.scale;
  const double bar_w = 9 * l.scale;
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, plot.bottom(), 0, plot.y);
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
    p.text(bar_x + bar_w + 4 * l.scale, y_of(plot, scale, v), scale.label(v), 0.0, 0.5);
  }
  if (d.signal.empty()) no_data(p, plot, "no channel had a signal");
}

void error_panel(Painter& p, const PageLayout& l, const PlotData& d, const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.error_plot;
  draw_panel_title(p, l.error_panel, "Error estimate (m)");
  panel_base(p, plot, d, ticks);
  const double high = std::max(d.error.empty() ? 0.0 : d.error.high(), 10.0);
  const ValueScale s = nice_scale(0, high, value_ticks(plot, l.scale));
  value_axis(p, plot, s, true, true);
  if (d.error.empty()) no_data(p, plot, "no error estimate with a fix");
  else stroke_series(p, plot, s, d.error, palette::kError, 1.5 * l.scale);
  panel_frame(p, plot);
}

void time_labels(Painter& p, const PageLayout& l, const PlotData& d, const std::vector<TimeTick>& ticks) {
  const Rect& plot = l.error_plot;
  const double line = l.font * 1.35;
  const double right_edge = l.width - 4 * l.scale;
  p.font(l.font);
  for (const TimeTick& tick : ticks) {
    const double x = x_of(plot, d.axis, tick.time);
    p.colour(palette::kText);
    const double w = p.text_width(tick.text);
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

void draw_time_panels(Painter& p, const PageLayout& l, const PlotData& d) {
  const int max_ticks = std::max(2, static_cast<int>(l.error_plot.w / (100 * l.scale)));
  const std::vector<TimeTick> ticks = time_ticks(d.axis.start(), d.axis.end(), max_ticks);
  altitude_panel(p, l, d, ticks);
  sats_panel(p, l, d, ticks);
  signal_panel(p, l, d, ticks);
  error_panel(p, l, d, ticks);
  time_labels(p, l, d, ticks);
}

}  // namespace qx::rawplot
