// Where everything goes on the page, from its size alone (so the data can be reduced to the
// page's pixel columns before anything is drawn): the header, the ground track and the sky plot
// on the left, the time panels on the right over one shared UTC axis. Sizes are page units:
// pixels for PNG and SVG, points for PDF.
#pragma once

#include <cstddef>

namespace qx::rawplot {

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

struct PageLayout {
  double width = 0, height = 0;
  double scale = 1;  // of the type and the strokes, 1 at the default size
  double font = 13;  // the body text size, px
  Rect header;
  Rect track_panel, track_plot;  // the panel (title and axes) and the plotting area in it
  Rect sky_panel;
  double sky_cx = 0, sky_cy = 0, sky_radius = 0;
  // The time panels, top to bottom, and their plotting areas (all of one width and x).
  Rect altitude_panel, altitude_plot;
  Rect speed_panel, speed_plot;
  Rect sats_panel, sats_plot;
  Rect dop_panel, dop_plot;
  Rect signal_panel, signal_plot;
  Rect error_panel, error_plot;
  Rect fix_panel, fix_plot;  // a thin strip
  double time_labels_y = 0;  // the top of the time tick labels under the last panel

  std::size_t time_columns() const;  // pixel columns of the time axis
};

inline constexpr int kDefaultWidth = 1600;
inline constexpr int kDefaultHeight = 1000;
inline constexpr int kMinimumWidth = 640;
inline constexpr int kMinimumHeight = 480;
inline constexpr int kMaximumSide = 4000;

PageLayout page_layout(double width, double height);

}  // namespace qx::rawplot
