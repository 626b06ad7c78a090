/*
 * Divides a page into a header, a left column and a right column, using nothing but its width and
 * height. page_layout picks one scale for text, margins and gaps, then works down each column,
 * placing a panel from the end of the one above. The time plots share the same x and width, which
 * is why time_columns can take its count from the altitude plot alone.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qx::rawplot {

std::size_t PageLayout::time_columns() const {
  return static_cast<std::size_t>(std::max(1.0, std::round(altitude_plot.w)));
}

namespace {

// The plotting area of a panel: a title row on top, room for tick labels left and right.
Rect plot_area(const Rect& panel, double title, double left, double right, double bottom) {
  return {std::round(panel.x + left), std::round(panel.y + title),
          std::round(panel.w - left - right), std::round(panel.h - title - bottom)};
}

}  // namespace

PageLayout page_layout(double width, double height) {
  PageLayout l;
  l.width = width;
  l.height = height;
  // The tighter side decides: 640 by 480 gives min(0.4, 0.48), which is raised to 0.7.
  const double s = std::clamp(
      std::min(width / kDefaultWidth, height / kDefaultHeight), 0.7, 2.5);
  l.scale = s;
  l.font = 13 * s;
  const double margin = 16 * s;
  const double title = 24 * s;
  l.header = {margin, margin, width - 2 * margin, 74 * s};
  const double top = l.header.bottom() + 12 * s;
  const double bottom = height - margin;
  const double inner = width - 2 * margin;

  // Left column: the ground track above the sky plot.
  const double left_w = std::round(inner * 0.36);
  const double body_h = bottom - top;
  l.track_panel = {margin, top, left_w, std::round(body_h * 0.54)};
  l.track_plot = plot_area(l.track_panel, title, 52 * s, 8 * s, 36 * s);
  l.sky_panel = {margin, l.track_panel.bottom() + 12 * s, left_w, 0};
  // Takes what is left down to the margin, so rounding the track panel's height leaves no gap at
  // the bottom.
  l.sky_panel.h = bottom - l.sky_panel.y;
  const double sky_room_h = l.sky_panel.h - title;
  // At the default size the room is 414 wide and 370 high, so the radius is 370 / 2 - 20 = 165.
  l.sky_radius = std::max(10.0, std::min(left_w - 150 * s, sky_room_h) / 2 - 20 * s);
  l.sky_cx = std::round(l.sky_panel.x + left_w / 2);
  l.sky_cy = std::round(l.sky_panel.y + title + sky_room_h / 2);

  // Right column: the time panels over one axis, the fix kind strip last.
  const double right_x = margin + left_w + 28 * s;
  const double right_w = width - margin - right_x;
  const double axis_h = 42 * s;  // the time labels (time and date lines)
  const double gap = 10 * s;
  const double fix_h = std::round(title + 14 * s);
  struct Share {
    Rect* panel;
    Rect* plot;
    double share;
  };
  const Share panels[] = {{&l.altitude_panel, &l.altitude_plot, 0.14},
                          {&l.speed_panel, &l.speed_plot, 0.15},
                          {&l.sats_panel, &l.sats_plot, 0.15},
                          {&l.dop_panel, &l.dop_plot, 0.14},
                          {&l.signal_panel, &l.signal_plot, 0.27},
                          {&l.error_panel, &l.error_plot, 0.15}};
  // The shares add up to 1 and split this room: at 1600 by 1000 it is 882 - 42 - 38 - 60 = 742, so
  // the altitude panel gets 104.
  const double room = bottom - top - axis_h - fix_h - static_cast<double>(std::size(panels)) * gap;
  double y = top;
  for (const Share& p : panels) {
    const double h = std::round(room * p.share);
    *p.panel = {right_x, y, right_w, h};
    *p.plot = plot_area(*p.panel, title, 58 * s, 52 * s, 0);
    y += h + gap;
  }
  l.fix_panel = {right_x, y, right_w, fix_h};
  l.fix_plot = plot_area(l.fix_panel, title, 58 * s, 52 * s, 0);
  l.time_labels_y = l.fix_plot.bottom() + 6 * s;
  return l;
}

}  // namespace qx::rawplot
