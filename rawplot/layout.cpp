/*
 * Derives a single scale from the page size and multiplies the fixed margins, title rows and label
 * widths by it, so the proportions hold from small pages to large ones. The header is placed
 * first, then a left and a right column fill the body between it and the bottom margin. The result
 * depends on the two arguments alone.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>

namespace qx::rawplot {

// The altitude plot stands for all four time plots, which share its x and width; at least one
// column is returned.
std::size_t PageLayout::time_columns() const {
  return static_cast<std::size_t>(std::max(1.0, std::round(altitude_plot.w)));
}

namespace {

// The plotting area of a panel: a title row on top, room for tick labels left and right.
Rect plot_area(const Rect& panel, double title, double left, double right, double bottom) {
  // Whole pixels let the signal image, one pixel per column, land on the page's pixel grid.
  return {std::round(panel.x + left), std::round(panel.y + title),
          std::round(panel.w - left - right), std::round(panel.h - title - bottom)};
}

}  // namespace

PageLayout page_layout(int width, int height) {
  PageLayout l;
  l.width = width;
  l.height = height;
  // The tighter side decides: 800 by 600 gives min(0.5, 0.6) = 0.5, raised to 0.7.
  const double s = std::clamp(
      std::min(width / double(kDefaultWidth), height / double(kDefaultHeight)), 0.7, 2.5);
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
  l.sky_panel.h = bottom - l.sky_panel.y;
  const double sky_room_h = l.sky_panel.h - title;
  l.sky_radius = std::max(10.0, std::min(left_w - 150 * s, sky_room_h) / 2 - 20 * s);
  l.sky_cx = std::round(l.sky_panel.x + left_w / 2);
  l.sky_cy = std::round(l.sky_panel.y + title + sky_room_h / 2);

  // Right column: four time panels over one axis.
  const double right_x = margin + left_w + 28 * s;
  const double right_w = width - margin - right_x;
  const double axis_h = 42 * s;  // the time labels (time and date lines)
  const double gap = 10 * s;
  const double room = bottom - top - axis_h - 3 * gap;
  // The shares sum to 1. At the default size room is 810, split into 170, 235, 235 and 170.
  const double share[4] = {0.21, 0.29, 0.29, 0.21};
  Rect* panels[4] = {&l.altitude_panel, &l.sats_panel, &l.signal_panel, &l.error_panel};
  Rect* plots[4] = {&l.altitude_plot, &l.sats_plot, &l.signal_plot, &l.error_plot};
  double y = top;
  for (int i = 0; i < 4; ++i) {
    const double h = std::round(room * share[i]);
    *panels[i] = {right_x, y, right_w, h};
    *plots[i] = plot_area(*panels[i], title, 58 * s, 52 * s, 0);
    y += h + gap;
  }
  l.time_labels_y = l.error_plot.bottom() + 6 * s;
  return l;
}

}  // namespace qx::rawplot
