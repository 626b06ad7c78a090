// The sky plot: north up, east right, rings at 0, 30 and 60 degrees of elevation, each PRN's
// track in its colour and its label beside where it was last seen, moved where it would cover
// another label or mark.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twelve colours told apart on white, none of them a series colour of the time panels.
constexpr std::array<Rgb, 12> kPrnColours = {
    rgb(0x1B9E77), rgb(0xD95F02), rgb(0x7570B3), rgb(0xE7298A), rgb(0x66A61E), rgb(0xC49A00),
    rgb(0xA6761D), rgb(0x1F78B4), rgb(0xB2182B), rgb(0x01665E), rgb(0x8E0152), rgb(0x5A5AA8)};

using Point = std::array<double, 2>;

// Douglas-Peucker: the points of `line` that keep it within `tolerance` of where it was, so the
// steps of the cells become straight runs.
std::vector<Point> simplify(const std::vector<Point>& line, double tolerance) {
  if (line.size() < 3) return line;
  std::vector<bool> keep(line.size(), false);
  keep.front() = keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> todo = {{0, line.size() - 1}};
  while (!todo.empty()) {
    const auto [a, b] = todo.back();
    todo.pop_back();
    const double dx = line[b][0] - line[a][0], dy = line[b][1] - line[a][1];
    const double length = std::hypot(dx, dy);
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double ex = line[i][0] - line[a][0], ey = line[i][1] - line[a][1];
      const double d = length > 0 ? std::abs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance) {
      keep[at] = true;
      todo.push_back({a, at});
      todo.push_back({at, b});
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) out.push_back(line[i]);
  }
  return out;
}

struct Placed {
  std::vector<TextBox> boxes;
  bool free(const TextBox& b) const {
    for (const TextBox& o : boxes) {
      if (b.overlaps(o)) return false;
    }
    return true;
  }
};

}  // namespace

void draw_sky_panel(Painter& p, const PageLayout& l, const PlotData& d) {
  const double s = l.scale;
  const double cx = l.sky_cx, cy = l.sky_cy, radius = l.sky_radius;
  cairo_t* cr = p.cr();
  draw_panel_title(p, l.sky_panel, "Sky: satellite tracks by PRN");

  // Spokes every 30 degrees, the rings, the horizon a little darker.
  p.colour(palette::kGrid);
  cairo_set_line_width(cr, 1.0);
  for (int a = 0; a < 360; a += 30) {
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + radius * std::sin(a * kPi / 180), cy - radius * std::cos(a * kPi / 180));
  }
  cairo_stroke(cr);
  for (int el : {30, 60}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius * (90 - el) / 90.0, 0, 2 * kPi);
  }
  p.colour(rgb(0xCFCFCF));
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
  p.colour(palette::kFrame);
  cairo_stroke(cr);

  Placed placed;
  p.font(l.font * 0.85);
  p.colour(palette::kMuted);
  for (int el : {0, 30, 60}) {
    const double r = radius * (90 - el) / 90.0;
    placed.boxes.push_back(
        p.text(cx + 4 * s, cy - r + 4 * s, std::to_string(el) + "\u00B0", 0.0, 0.0));
  }
  p.font(l.font, true);
  p.colour(palette::kText);
  const double out = radius + 12 * s;
  placed.boxes.push_back(p.text(cx, cy - out, "N", 0.5, 0.5));
  placed.boxes.push_back(p.text(cx + out, cy, "E", 0.5, 0.5));
  placed.boxes.push_back(p.text(cx, cy + out, "S", 0.5, 0.5));
  placed.boxes.push_back(p.text(cx - out, cy, "W", 0.5, 0.5));

  const std::vector<const SkyTracks::Track*> tracks = d.sky.tracks();
  if (tracks.empty()) {
    p.font(l.font);
    p.colour(palette::kMuted);
    p.text(cx, cy + radius / 2, "no satellite positions", 0.5, 0.5);
    return;
  }
  auto at = [&](SkyCell c) {
    const SkyPoint q = sky_point(c);
    return std::array<double, 2>{cx + q.x * radius, cy + q.y * radius};
  };

  // One stroked path per PRN. The cells are a degree of elevation by 1.4 degrees of azimuth:
  // a line through their centres would show the steps, so it is straightened to within about a
  // cell and its corners are cut twice (Chaikin).
  cairo_set_line_width(cr, 1.8 * s);
  const double tolerance = 1.3 * radius / 90;
  std::vector<Point> line, cut;
  for (const SkyTracks::Track* t : tracks) {
    for (const std::vector<SkyCell>& piece : t->pieces) {
      if (piece.empty()) continue;
      line.clear();
      for (const SkyCell& c : piece) line.push_back(at(c));
      line = simplify(line, tolerance);
      for (int round = 0; round < 2 && line.size() > 2; ++round) {
        cut.assign(1, line.front());
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
          const auto& a = line[i];
          const auto& b = line[i + 1];
          cut.push_back({0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1]});
          cut.push_back({0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1]});
        }
        cut.push_back(line.back());
        line.swap(cut);
      }
      cairo_move_to(cr, line.front()[0], line.front()[1]);
      for (const auto& q : line) cairo_line_to(cr, q[0], q[1]);
    }
    p.colour(kPrnColours[t->prn % kPrnColours.size()], 0.85);
    cairo_stroke(cr);
  }

  // The last place of each, and its label where it covers nothing else.
  const double dot = 3.6 * s;
  for (const SkyTracks::Track* t : tracks) {
    const auto q = at(t->last);
    placed.boxes.push_back({q[0] - dot, q[1] - dot, 2 * dot, 2 * dot});
  }
  for (const SkyTracks::Track* t : tracks) {
    const auto q = at(t->last);
    cairo_arc(cr, q[0], q[1], dot, 0, 2 * kPi);
    p.colour(kPrnColours[t->prn % kPrnColours.size()]);
    cairo_fill_preserve(cr);
    p.colour(rgb(0xFFFFFF));
    cairo_set_line_width(cr, 1.2 * s);
    cairo_stroke(cr);
  }
  p.font(l.font * 0.9, true);
  const double off = dot + 3 * s;
  const std::array<std::array<double, 4>, 8> candidates = {{{off, 0, 0, 0.5},
                                                            {-off, 0, 1, 0.5},
                                                            {0, -off, 0.5, 1},
                                                            {0, off, 0.5, 0},
                                                            {off * 0.8, -off * 0.8, 0, 1},
                                                            {off * 0.8, off * 0.8, 0, 0},
                                                            {-off * 0.8, -off * 0.8, 1, 1},
                                                            {-off * 0.8, off * 0.8, 1, 0}}};
  for (const SkyTracks::Track* t : tracks) {
    const auto q = at(t->last);
    const std::string label = std::to_string(t->prn);
    std::array<double, 4> choice = candidates[0];
    for (const auto& c : candidates) {
      TextBox b = p.text_box(q[0] + c[0], q[1] + c[1], label, c[2], c[3]);
      b = {b.x - 1, b.y - 1, b.w + 2, b.h + 2};
      if (placed.free(b)) {
        choice = c;
        break;
      }
    }
    p.colour(kPrnColours[t->prn % kPrnColours.size()]);
    placed.boxes.push_back(p.text(q[0] + choice[0], q[1] + choice[1], label, choice[2], choice[3]));
  }
}

}  // namespace qx::rawplot
