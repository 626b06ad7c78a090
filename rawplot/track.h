// The ground track as data: positions as metres east and north of the mean position in the local
// tangent plane, the view that maps them to the panel at one scale for both axes, and the grid of
// pixel cells the track is drawn from. The grid keeps, per cell, the fix kinds of the points that
// fell into it and whether a line of the track crosses it: its size is the panel's, whatever the
// length of the log (a week at a fixed site marks the same few hundred cells as an hour).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ecef.h"
#include "epoch_facts.h"
#include "layout.h"
#include "plot_data.h"
#include "receiver_epoch.h"

namespace qx::rawplot {

struct EastNorth {
  double east = 0.0;   // m
  double north = 0.0;  // m
};

// The mean of positions, taken in earth-centred coordinates (on the ellipsoid, height 0), so
// tracks across the antimeridian or near a pole average correctly.
class MeanPosition {
 public:
  void add(const Position& p);
  std::uint64_t count() const { return count_; }
  EcefPosition mean() const;

 private:
  double x_ = 0, y_ = 0, z_ = 0;
  std::uint64_t count_ = 0;
};

// East and north of a latitude and longitude, in metres, from `origin`, in the tangent plane at
// the point of the ellipsoid under the origin. With the mean of the points as the origin, the
// points' east and north values average to zero.
class LocalFrame {
 public:
  LocalFrame() : LocalFrame(EcefPosition{kWgs84A, 0.0, 0.0}) {}
  explicit LocalFrame(const EcefPosition& origin);
  EastNorth to_local(const Position& p) const;

 private:
  EcefPosition origin_;
  double sin_lat_ = 0, cos_lat_ = 1, sin_lon_ = 0, cos_lon_ = 1;
};

struct TrackExtent {
  bool empty = true;
  double min_east = 0, max_east = 0, min_north = 0, max_north = 0;
  void add(const EastNorth& p);
};

// Metres to panel pixels, one scale for both axes: the extent (at least kMinimumSpan across)
// fills 90 % of the panel's narrower direction, centred. y grows downward (north up).
class TrackView {
 public:
  static constexpr double kMinimumSpan = 10.0;  // m
  TrackView() = default;
  TrackView(const TrackExtent& extent, double width, double height);
  double x(double east) const { return width_ / 2 + (east - centre_east_) / metres_per_pixel_; }
  double y(double north) const { return height_ / 2 - (north - centre_north_) / metres_per_pixel_; }
  double east_at(double x) const { return centre_east_ + (x - width_ / 2) * metres_per_pixel_; }
  double north_at(double y) const { return centre_north_ - (y - height_ / 2) * metres_per_pixel_; }
  double metres_per_pixel() const { return metres_per_pixel_; }
  double width() const { return width_; }
  double height() const { return height_; }

 private:
  double width_ = 1, height_ = 1;
  double centre_east_ = 0, centre_north_ = 0;
  double metres_per_pixel_ = 1;
};

// Cells of the panel at `factor` cells per pixel (2 for vector pages, which are viewed enlarged).
class TrackGrid {
 public:
  static constexpr std::uint8_t kLine = 0x10;
  static std::uint8_t kind_bit(FixKind kind) { return fix_kind_bit(kind); }

  TrackGrid() = default;
  TrackGrid(const TrackView& view, int factor);

  // The next position of the track. A point with a fix continues the line from the fixed point
  // before it unless interrupt() came between; a point without a fix is marked but never joined.
  void add(const EastNorth& p, FixKind kind);
  void interrupt() { joined_ = false; }

  int width() const { return width_; }
  int height() const { return height_; }
  int factor() const { return factor_; }
  std::uint8_t cell(int x, int y) const {
    return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(x)];
  }

 private:
  void mark(int x, int y, std::uint8_t bits);
  void line(double x0, double y0, double x1, double y1);

  TrackView view_;
  int factor_ = 1;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> cells_;
  bool joined_ = false;
  double last_x_ = 0, last_y_ = 0;
};

// Where a box of `w` x `h` (page units) goes in the track's plotting area, `inset` from its edges:
// the first corner (bottom left, bottom right, top left, top right) whose box keeps `clearance`
// from every cell the track marked, as a rectangle in the plot's own coordinates (0, 0 at its
// top left); none when every corner holds some of the track.
std::optional<Rect> clear_corner(const TrackGrid& grid, double w, double h, double inset,
                                 double clearance);

}  // namespace qx::rawplot
