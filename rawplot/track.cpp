/*
 * Turns latitude and longitude fixes into a raster of the ground track. Fixes are first averaged
 * in earth-centred coordinates; the mean becomes the origin of a local frame, whose east/north
 * metres build an extent, and the extent fixes the view's scale. The grid copies that view at
 * construction, so the extent has to be complete before points are added to the grid. Points must
 * then arrive in track order, because the grid remembers the last fixed point to draw the next
 * line from. The corner search reads the finished cells.
 */
#include "track.h"

#include <algorithm>
#include <cmath>

#include "inverse.h"

namespace qx::rawplot {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

EcefPosition on_ellipsoid(const Position& p) {
  return geodetic_to_ecef(p.latitude_deg, p.longitude_deg, 0.0);
}

}  // namespace

void MeanPosition::add(const Position& p) {
  const EcefPosition e = on_ellipsoid(p);
  x_ += e.x;
  y_ += e.y;
  z_ += e.z;
  ++count_;
}

EcefPosition MeanPosition::mean() const {
  // With no points there is nothing to divide by, so the result is latitude 0, longitude 0, the
  // default origin of LocalFrame.
  if (count_ == 0) return {kWgs84A, 0.0, 0.0};
  const auto n = static_cast<double>(count_);
  return {x_ / n, y_ / n, z_ / n};
}

LocalFrame::LocalFrame(const EcefPosition& origin) : origin_(origin) {
  const GeodeticPosition g = ecef_to_geodetic(origin);
  sin_lat_ = std::sin(g.latitude_deg * kRadiansPerDegree);
  cos_lat_ = std::cos(g.latitude_deg * kRadiansPerDegree);
  sin_lon_ = std::sin(g.longitude_deg * kRadiansPerDegree);
  cos_lon_ = std::cos(g.longitude_deg * kRadiansPerDegree);
}

EastNorth LocalFrame::to_local(const Position& p) const {
  const EcefPosition e = on_ellipsoid(p);
  const double dx = e.x - origin_.x;
  const double dy = e.y - origin_.y;
  const double dz = e.z - origin_.z;
  // Rotates the earth-centred difference onto the east and north axes; the up component is
  // dropped. At latitude 0, longitude 0 this reduces to east = dy, north = dz.
  return {-sin_lon_ * dx + cos_lon_ * dy,
          -sin_lat_ * cos_lon_ * dx - sin_lat_ * sin_lon_ * dy + cos_lat_ * dz};
}

void TrackExtent::add(const EastNorth& p) {
  // The first point sets all four bounds; otherwise the initial zeros would stretch the extent to
  // the origin.
  if (empty) {
    min_east = max_east = p.east;
    min_north = max_north = p.north;
    empty = false;
    return;
  }
  min_east = std::min(min_east, p.east);
  max_east = std::max(max_east, p.east);
  min_north = std::min(min_north, p.north);
  max_north = std::max(max_north, p.north);
}

TrackView::TrackView(const TrackExtent& extent, double width, double height)
    : width_(std::max(width, 1.0)), height_(std::max(height, 1.0)) {
  if (!extent.empty) {
    centre_east_ = (extent.min_east + extent.max_east) / 2;
    centre_north_ = (extent.min_north + extent.max_north) / 2;
  }
  const double span_east = std::max(extent.max_east - extent.min_east, kMinimumSpan);
  const double span_north = std::max(extent.max_north - extent.min_north, kMinimumSpan);
  // The larger ratio wins so both axes fit: 100 m by 10 m on 200 x 100 px gives max(0.5, 0.1) /
  // 0.9, about 0.556 m per pixel.
  metres_per_pixel_ = std::max(span_east / width_, span_north / height_) / 0.9;
}

TrackGrid::TrackGrid(const TrackView& view, int factor)
    : view_(view), factor_(std::max(factor, 1)) {
  width_ = std::max(1, static_cast<int>(std::lround(view.width() * factor_)));
  height_ = std::max(1, static_cast<int>(std::lround(view.height() * factor_)));
  cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
}

void TrackGrid::mark(int x, int y, std::uint8_t bits) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x)] |= bits;
}

// The cells a segment crosses, after cutting it to the grid (Liang-Barsky), so a wild point far
// outside costs no more than the grid's size.
void TrackGrid::line(double x0, double y0, double x1, double y1) {
  // t0 and t1 bound the part of the segment inside the grid, as fractions of its length. Negative
  // p enters across an edge and raises t0, positive p leaves and lowers t1; once they cross,
  // nothing is left to draw.
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, width_ - 1 - x0, y0, height_ - 1 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return;
  }
  int ax = static_cast<int>(std::floor(x0 + t0 * dx)),
      ay = static_cast<int>(std::floor(y0 + t0 * dy));
  const int bx = static_cast<int>(std::floor(x0 + t1 * dx)),
            by = static_cast<int>(std::floor(y0 + t1 * dy));
  const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  const int ex = std::abs(bx - ax), ey = -std::abs(by - ay);
  int err = ex + ey;
  for (;;) {
    mark(ax, ay, kLine);
    if (ax == bx && ay == by) break;
    // Bresenham's step: both tests use the e2 taken before either move, so one pass can go
    // diagonally. From (0,0) to (4,2) it marks (0,0), (1,1), (2,1), (3,2), (4,2).
    const int e2 = 2 * err;
    if (e2 >= ey) {
      err += ey;
      ax += sx;
    }
    if (e2 <= ex) {
      err += ex;
      ay += sy;
    }
  }
}

void TrackGrid::add(const EastNorth& p, FixKind kind) {
  if (cells_.empty()) return;
  const double x = view_.x(p.east) * factor_;
  const double y = view_.y(p.north) * factor_;
  // The 1e9 limit keeps the casts to int in range; NaN and infinity also fall through to end the
  // line.
  if (std::isfinite(x) && std::isfinite(y) && std::abs(x) < 1e9 && std::abs(y) < 1e9) {
    mark(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), kind_bit(kind));
    if (kind != FixKind::none) {
      // A point outside the grid is still remembered here, so lines to and from it are drawn up to
      // the edge.
      if (joined_) line(last_x_, last_y_, x, y);
      last_x_ = x;
      last_y_ = y;
      joined_ = true;
      return;
    }
  }
  joined_ = false;
}

std::optional<Rect> clear_corner(const TrackGrid& grid, double w, double h, double inset,
                                 double clearance) {
  const double f = grid.factor();
  const double width = grid.width() / f, height = grid.height() / f;
  if (w + 2 * inset > width || h + 2 * inset > height) return std::nullopt;
  const double left = inset, right = width - inset - w;
  const double top = inset, bottom = height - inset - h;
  const Rect corners[] = {{left, bottom, w, h}, {right, bottom, w, h}, {left, top, w, h},
                          {right, top, w, h}};
  for (const Rect& box : corners) {
    // Rounding outward includes partly covered cells.
    const int x0 = std::max(0, static_cast<int>(std::floor((box.x - clearance) * f)));
    const int y0 = std::max(0, static_cast<int>(std::floor((box.y - clearance) * f)));
    const int x1 =
        std::min(grid.width() - 1, static_cast<int>(std::ceil((box.right() + clearance) * f)));
    const int y1 =
        std::min(grid.height() - 1, static_cast<int>(std::ceil((box.bottom() + clearance) * f)));
    bool clear = true;
    for (int y = y0; y <= y1 && clear; ++y) {
      for (int x = x0; x <= x1 && clear; ++x) clear = grid.cell(x, y) == 0;
    }
    if (clear) return box;
  }
  return std::nullopt;
}

}  // namespace qx::rawplot
