// The ground track panel: the track's cells as one image (a line where the receiver moved, a dot
// in the fix kind's colour wherever it was), grid lines at round metres around the mean
// position, the first and last point, a scale bar and the legend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "inverse.h"
#include "panels.h"

namespace qx::rawplot {

namespace {

// The mean of the fixed positions is preferred, and the mean of all kinds stands in when there are
// none. The sign becomes a letter, so a latitude of -33.5 reads "33.50000° S". The panel calls
// this after it has ruled out a log without positions.
std::string mean_text(const PlotData& d) {
  const MeanPosition& mean =
      d.summary.mean_fixed.count() > 0 ? d.summary.mean_fixed : d.summary.mean_any;
  const GeodeticPosition g = ecef_to_geodetic(mean.mean());
  char text[96];
  std::snprintf(text, sizeof text, "%.5f\u00B0 %c %.5f\u00B0 %c", std::abs(g.latitude_deg),
                g.latitude_deg < 0 ? 'S' : 'N', std::abs(g.longitude_deg),
                g.longitude_deg < 0 ? 'W' : 'E');
  return text;
}

// The track's cells drawn into an image of the grid's size: lines first, then the dots of each
// fix kind, the worse kinds on top.
cairo_surface_t* track_image(const TrackGrid& grid, double scale) {
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, grid.width(), grid.height());
  cairo_surface_flush(image);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  if (pixels == nullptr) return image;
  const int stride = cairo_image_surface_get_stride(image);
  const Rgb& c = palette::kTrackLine;
  const double a = 0.85;  // premultiplied
  const std::uint32_t line = 0xD9u << 24 |
                             static_cast<std::uint32_t>(std::lround(c.r * a * 255)) << 16 |
                             static_cast<std::uint32_t>(std::lround(c.g * a * 255)) << 8 |
                             static_cast<std::uint32_t>(std::lround(c.b * a * 255));
  for (int y = 0; y < grid.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < grid.width(); ++x)
      row[x] = (grid.cell(x, y) & TrackGrid::kLine) != 0 ? line : 0;
  }
  cairo_surface_mark_dirty(image);

  cairo_t* cr = cairo_create(image);
  const double radius = 2.0 * scale * grid.factor();
  for (const FixKind kind : kFixKindOrder) {
    const std::uint8_t bit = TrackGrid::kind_bit(kind);
    const Rgb k = fix_kind_colour(kind);
    cairo_set_source_rgb(cr, k.r, k.g, k.b);
    int batch = 0;
    for (int y = 0; y < grid.height(); ++y) {
      for (int x = 0; x < grid.width(); ++x) {
        if ((grid.cell(x, y) & bit) == 0) continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 0.5, y + 0.5, radius, 0, 2 * 3.14159265358979);
        if (++batch == 4096) {
          cairo_fill(cr);
          batch = 0;
        }
      }
    }
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return image;
}

// A round length of about a fifth of the plot's width, and its text.
struct ScaleBar {
  double length = 0;  // page units
  std::string text;
};

ScaleBar scale_bar_of(const Rect& plot, const TrackView& v) {
  const double metres = round_step_below(plot.w * 0.2 * v.metres_per_pixel());
  char text[32];
  if (metres >= 1000)
    std::snprintf(text, sizeof text, "%g km", metres / 1000);
  else if (metres >= 1)
    std::snprintf(text, sizeof text, "%g m", metres);
  else
    std::snprintf(text, sizeof text, "%g cm", metres * 100);
  return {metres / v.metres_per_pixel(), text};
}

// The bar with its end ticks, its left end at x and its line at y.
void bar_line(Painter& p, double x, double y, double length, double s) {
  p.colour(palette::kText);
  cairo_set_line_width(p.cr(), 2 * s);
  cairo_move_to(p.cr(), x, y - 5 * s);
  cairo_line_to(p.cr(), x, y);
  cairo_line_to(p.cr(), x + length, y);
  cairo_line_to(p.cr(), x + length, y - 5 * s);
  cairo_stroke(p.cr());
}

// The corner of the plot that the track leaves free for the scale bar's box, if any.
std::optional<Rect> scale_bar_corner(Painter& p, const PlotData& d, const ScaleBar& bar,
                                     double s) {
  p.font(p.font_size());
  const double w = std::max(bar.length, p.text_width(bar.text)) + 12 * s;
  return clear_corner(d.grid, w, 31 * s, 6 * s, 7 * s);
}

// The scale bar in that corner, over the track's grid, on a light box, its text above it.
void scale_bar_inside(Painter& p, const Rect& plot, const Rect& corner, const ScaleBar& bar,
                      double s) {
  const double x = plot.x + corner.x, y = plot.y + corner.y;
  p.colour(rgb(0xFFFFFF), 0.8);
  p.fill_rect(x, y, corner.w, corner.h);
  bar_line(p, x + 6 * s, y + corner.h - 6 * s, bar.length, s);
  p.font(p.font_size());
  p.text(x + 6 * s, y + corner.h - 15 * s, bar.text, 0.0, 1.0);
}

// Grid lines at round metres (or kilometres), one step for both axes; true when in kilometres.
bool metre_grid(Painter& p, const Rect& plot, const TrackView& v, double s) {
  const double span_e = v.width() * v.metres_per_pixel();
  const double span_n = v.height() * v.metres_per_pixel();
  // Lines are aimed at 80 scaled pixels apart across and 50 down, and the axis needing the larger
  // step decides for both. With 400 m over 800 pixels and 250 m over 500, the needs are 40 and 25
  // m, so the step is 50 m.
  const double step = nice_step(std::max(span_e / std::max(2.0, plot.w / (80 * s)),
                                         span_n / std::max(2.0, plot.h / (50 * s))));
  const bool km = step >= 1000;
  ValueScale labels;
  labels.step = km ? step / 1000 : step;
  // A step of 0.5 has a logarithm of -0.3, whose floor of -1 gives one decimal. The small addition
  // keeps a step such as 0.1 from slipping to the next power through rounding.
  labels.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(labels.step) + 1e-9)));
  auto value = [km](double m) { return km ? m / 1000 : m; };

  std::vector<double> east, north;
  // Starting at a multiple of the step makes the lines count from the mean position: with the left
  // edge at -130 and a step of 50, the first is at -100.
  for (double e = std::ceil(v.east_at(0) / step) * step; e <= v.east_at(plot.w); e += step)
    east.push_back(e);
  // Pixel rows run downwards, so the smallest north value is at the plot's bottom.
  for (double n = std::ceil(v.north_at(plot.h) / step) * step; n <= v.north_at(0); n += step)
    north.push_back(n);
  p.colour(palette::kGrid);
  cairo_set_line_width(p.cr(), 1.0);
  for (double e : east) {
    const double x = std::round(plot.x + v.x(e)) + 0.5;
    cairo_move_to(p.cr(), x, plot.y);
    cairo_line_to(p.cr(), x, plot.bottom());
  }
  for (double n : north) {
    const double y = std::round(plot.y + v.y(n)) + 0.5;
    cairo_move_to(p.cr(), plot.x, y);
    cairo_line_to(p.cr(), plot.right(), y);
  }
  cairo_stroke(p.cr());
  p.colour(palette::kMuted);
  p.font(p.font_size() * 0.9);
  for (double e : east)
    p.text(plot.x + v.x(e), plot.bottom() + 5 * s, labels.label(value(e)), 0.5, 0.0);
  for (double n : north) p.text(plot.x - 5 * s, plot.y + v.y(n), labels.label(value(n)), 1.0, 0.5);
  return km;
}

}  // namespace

void draw_track_panel(Painter& p, const PageLayout& l, const PlotData& d) {
  const Rect& plot = l.track_plot;
  const double s = l.scale;
  const double title_end = draw_panel_title(p, l.track_panel, "Ground track");
  std::vector<LegendEntry> legend;
  for (const FixKind kind : kFixKindOrder)
    legend.push_back({fix_kind_colour(kind), fix_kind_label(kind), LegendEntry::Mark::dot});
  legend.push_back({palette::kText, "start", LegendEntry::Mark::ring});
  legend.push_back({palette::kText, "end", LegendEntry::Mark::square});
  draw_legend(p, l.track_panel, legend, title_end);
  if (d.extent.empty) {
    p.colour(palette::kFrame);
    p.frame(plot.x + 0.5, plot.y + 0.5, plot.w - 1, plot.h - 1, 1.0);
    p.colour(palette::kMuted);
    p.font(l.font);
    p.text(plot.x + plot.w / 2, plot.y + plot.h / 2, "no position in the log", 0.5, 0.5);
    return;
  }
  const TrackView& v = d.view;
  const bool km = metre_grid(p, plot, v, s);
  p.colour(palette::kMuted);
  p.font(l.font * 0.9);
  // The scale bar goes under the plot, before the caption, when no corner of it is free.
  const ScaleBar bar = scale_bar_of(plot, v);
  const std::optional<Rect> corner = scale_bar_corner(p, d, bar, s);
  const bool bar_inside = corner.has_value();
  p.font(l.font * 0.9);
  const double caption_y = plot.bottom() + 21 * s;
  double caption_left = l.track_panel.x;
  if (!bar_inside) {
    const double x = plot.x;
    bar_line(p, x, caption_y + l.font * 0.8, bar.length, s);
    const TextBox t = p.text(x + bar.length + 5 * s, caption_y, bar.text, 0.0, 0.0);
    caption_left = t.x + t.w + 14 * s;
  }
  // The axes' unit and origin, in as many words as the room takes.
  p.colour(palette::kMuted);
  const double room = l.track_panel.right() - caption_left;
  const std::string unit = km ? "kilometres" : "metres";
  std::string caption;
  for (const std::string& c : {unit + " east and north of the mean position, " + mean_text(d),
                               unit + " east and north of " + mean_text(d),
                               std::string(km ? "km" : "m") + " E/N of " + mean_text(d)}) {
    caption = c;
    if (p.text_width(c) <= room) break;
  }
  const double centre = bar_inside ? plot.x + plot.w / 2 : caption_left + room / 2;
  p.text(centre, caption_y, p.fit(caption, room), 0.5, 0.0);

  cairo_save(p.cr());
  cairo_rectangle(p.cr(), plot.x, plot.y, plot.w, plot.h);
  cairo_clip(p.cr());
  cairo_surface_t* image = track_image(d.grid, s);
  cairo_translate(p.cr(), plot.x, plot.y);
  cairo_scale(p.cr(), 1.0 / d.grid.factor(), 1.0 / d.grid.factor());
  cairo_set_source_surface(p.cr(), image, 0, 0);
  cairo_paint(p.cr());
  cairo_surface_destroy(image);
  cairo_restore(p.cr());

  // The first point as a ring, the last as a square.
  if (d.first_point && d.last_point) {
    const double fx = plot.x + v.x(d.first_point->east), fy = plot.y + v.y(d.first_point->north);
    const double lx = plot.x + v.x(d.last_point->east), ly = plot.y + v.y(d.last_point->north);
    cairo_set_line_width(p.cr(), 2 * s);
    p.colour(palette::kText);
    const double half = 4.5 * s;
    p.fill_rect(lx - half, ly - half, 2 * half, 2 * half);
    cairo_arc(p.cr(), fx, fy, 5.5 * s, 0, 2 * 3.14159265358979);
    p.colour(rgb(0xFFFFFF), 0.6);
    cairo_fill_preserve(p.cr());
    p.colour(palette::kText);
    cairo_stroke(p.cr());
  }
  if (corner) scale_bar_inside(p, plot, *corner, bar, s);
  p.colour(palette::kFrame);
  p.frame(plot.x + 0.5, plot.y + 0.5, plot.w - 1, plot.h - 1, 1.0);
}

}  // namespace qx::rawplot
