// The ground track and the sky as data: metres around the mean position, one scale for both
// axes, the cells the track marks (lines only between fixed points, none across a break), and
// the sky tracks' places, pieces and repeats.
#include "track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sky.h"
#include "strips.h"

namespace qx::rawplot {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Metres of arc on WGS-84 at the equator: a degree of longitude along it is a * pi / 180, a
// degree of latitude across it a (1 - e^2) * pi / 180 (the meridian's radius there).
constexpr double kEquatorDegreeEast = 6378137.0 * kPi / 180;
constexpr double kEquatorDegreeNorth = 6378137.0 * (1 - 0.00669437999014) * kPi / 180;

EastNorth local(const LocalFrame& frame, double lat, double lon) {
  return frame.to_local(Position{lat, lon});
}

TEST(LocalFrame, MetresAroundTheMeanPosition) {
  // Four points a thousandth of a degree east, west, north and south of 0/0.
  const std::vector<Position> points = {{0, 0.001}, {0, -0.001}, {0.001, 0}, {-0.001, 0}};
  MeanPosition mean;
  for (const auto& p : points) mean.add(p);
  const LocalFrame frame(mean.mean());
  const EastNorth east = frame.to_local(points[0]);
  const EastNorth north = frame.to_local(points[2]);
  EXPECT_NEAR(east.east, 0.001 * kEquatorDegreeEast, 0.001);
  EXPECT_NEAR(east.north, 0.0, 0.001);
  EXPECT_NEAR(north.north, 0.001 * kEquatorDegreeNorth, 0.01);
  EXPECT_NEAR(north.east, 0.0, 0.001);
  double sum_e = 0, sum_n = 0;
  for (const auto& p : points) {
    sum_e += frame.to_local(p).east;
    sum_n += frame.to_local(p).north;
  }
  EXPECT_NEAR(sum_e, 0.0, 1e-6);  // the mean is the origin
  EXPECT_NEAR(sum_n, 0.0, 1e-6);
}

TEST(LocalFrame, DistancesKeptAtMidLatitudeAndAcrossTheAntimeridian) {
  // 60 N: a degree of longitude is N cos(phi) pi / 180 with N = a / sqrt(1 - e^2 sin^2 phi).
  const double phi = 60 * kPi / 180;
  const double n = 6378137.0 / std::sqrt(1 - 0.00669437999014 * std::sin(phi) * std::sin(phi));
  const double east_per_degree = n * std::cos(phi) * kPi / 180;
  {
    MeanPosition mean;
    mean.add({60, 10});
    mean.add({60, 10.002});
    const LocalFrame frame(mean.mean());
    const EastNorth a = local(frame, 60, 10), b = local(frame, 60, 10.002);
    EXPECT_NEAR(b.east - a.east, 0.002 * east_per_degree, 0.01);
    EXPECT_NEAR(a.north, b.north, 0.001);
  }
  {
    // Either side of 180 degrees: the mean lies between them, not on the other side of the earth.
    MeanPosition mean;
    mean.add({60, 179.999});
    mean.add({60, -179.999});
    const LocalFrame frame(mean.mean());
    const EastNorth west = local(frame, 60, 179.999), east = local(frame, 60, -179.999);
    EXPECT_NEAR(east.east, 0.001 * east_per_degree, 0.01);
    EXPECT_NEAR(west.east, -0.001 * east_per_degree, 0.01);
  }
}

TEST(TrackView, OneScaleForBothAxesCentredNorthUp) {
  TrackExtent extent;
  extent.add({-50, -5});
  extent.add({50, 5});
  const TrackView view(extent, 200, 100);
  // 100 m across 200 px at 90 %: the narrower fit decides, for both axes.
  EXPECT_NEAR(view.metres_per_pixel(), 100.0 / 200 / 0.9, 1e-12);
  EXPECT_NEAR(view.x(0), 100, 1e-9);
  EXPECT_NEAR(view.y(0), 50, 1e-9);
  EXPECT_NEAR(view.x(50) - view.x(-50), 180, 1e-9);
  EXPECT_NEAR(view.y(5) - view.y(-5), -18, 1e-9);  // north is up: y shrinks
  EXPECT_NEAR(view.east_at(view.x(12.5)), 12.5, 1e-9);
  EXPECT_NEAR(view.north_at(view.y(-3)), -3, 1e-9);

  TrackExtent still;  // a receiver that never moved still gets a view of kMinimumSpan
  still.add({7, 7});
  const TrackView tiny(still, 100, 100);
  EXPECT_NEAR(tiny.metres_per_pixel(), TrackView::kMinimumSpan / 100 / 0.9, 1e-12);
  EXPECT_NEAR(tiny.x(7), 50, 1e-9);
}

// The grid of a 100 x 100 px view of 90 m x 90 m: 1 m per pixel, (0, 0) at the centre cell.
TrackGrid unit_grid(int factor = 1) {
  TrackExtent extent;
  extent.add({-45, -45});
  extent.add({45, 45});
  return TrackGrid(TrackView(extent, 100, 100), factor);
}

TEST(TrackGrid, FixedPointsAreJoinedByLinesAndBreaksLeaveNone) {
  TrackGrid grid = unit_grid();
  const std::uint8_t fix3d = TrackGrid::kind_bit(FixKind::fix_3d);
  grid.add({-20, 0}, FixKind::fix_3d);
  grid.add({20, 0}, FixKind::fix_3d);
  EXPECT_EQ(grid.cell(30, 50) & fix3d, fix3d);
  EXPECT_EQ(grid.cell(70, 50) & fix3d, fix3d);
  for (int x = 30; x <= 70; ++x) EXPECT_NE(grid.cell(x, 50) & TrackGrid::kLine, 0) << x;

  grid.interrupt();  // a gap: the next point starts afresh
  grid.add({-20, 20}, FixKind::fix_3d);
  EXPECT_EQ(grid.cell(50, 40) & TrackGrid::kLine, 0);  // nothing between (20, 0) and (-20, 20)
  grid.add({20, 20}, FixKind::fix_3d);
  EXPECT_NE(grid.cell(50, 30) & TrackGrid::kLine, 0);

  // A point without a fix is marked in its own colour and never joined, before or after.
  grid.add({0, -30}, FixKind::none);
  grid.add({20, -30}, FixKind::fix_2d);
  EXPECT_NE(grid.cell(50, 80) & TrackGrid::kind_bit(FixKind::none), 0);
  EXPECT_NE(grid.cell(70, 80) & TrackGrid::kind_bit(FixKind::fix_2d), 0);
  EXPECT_EQ(grid.cell(60, 80) & TrackGrid::kLine, 0);
  EXPECT_EQ(grid.cell(60, 55) & TrackGrid::kLine, 0);  // nor from (20, 20) down to (0, -30)
  EXPECT_EQ(grid.cell(5, 5), 0);
}

TEST(TrackGrid, AWildPointOutsideIsClippedAndCostsNoMore) {
  TrackGrid grid = unit_grid(2);
  EXPECT_EQ(grid.width(), 200);
  grid.add({0, 0}, FixKind::fix_3d);
  grid.add({1e5, 0}, FixKind::fix_3d);    // 100 km off: not marked, the line cut at the edge
  grid.add({0, 1e300}, FixKind::fix_3d);  // beyond any use: neither marked nor joined
  EXPECT_NE(grid.cell(199, 100) & TrackGrid::kLine, 0);
  EXPECT_EQ(grid.cell(199, 100) & TrackGrid::kind_bit(FixKind::fix_3d), 0);
}

TEST(ClearCorner, TheScaleBarGoesWhereNoPointOfTheTrackIs) {
  // A 100 x 100 px plot at 1 m a pixel; a 30 x 10 box 5 px in from the edges, 3 px clear.
  struct Corner {
    const char* legend;
    EastNorth end;  // the track runs from the middle to here
    double x, y;    // where the box goes: its top left
  };
  const double left = 5, right = 100 - 5 - 30, top = 5, bottom = 100 - 5 - 10;
  const std::vector<Corner> cases = {
      {"the track ends in the bottom left: the bottom right", {-45, -45}, right, bottom},
      {"in the bottom right: the bottom left", {45, -45}, left, bottom},
      {"in the top left: the bottom left", {-45, 45}, left, bottom},
      {"in the top right: the bottom left", {45, 45}, left, bottom},
      {"along the bottom edge: the top left", {-45, -44}, left, top},
  };
  for (int factor : {1, 2}) {
    for (const Corner& c : cases) {
      SCOPED_TRACE(std::string(c.legend) + ", factor " + std::to_string(factor));
      TrackGrid grid = unit_grid(factor);
      grid.add({0, 0}, FixKind::fix_3d);
      grid.add(c.end, FixKind::fix_3d);
      if (c.end.north == -44) grid.add({45, -44}, FixKind::fix_3d);  // on along the bottom
      const std::optional<Rect> at = clear_corner(grid, 30, 10, 5, 3);
      ASSERT_TRUE(at);
      EXPECT_EQ(at->x, c.x);
      EXPECT_EQ(at->y, c.y);
      EXPECT_EQ(at->w, 30);
      EXPECT_EQ(at->h, 10);
      // No cell of the track within the box and its clearance.
      for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
          const double px = (x + 0.5) / factor, py = (y + 0.5) / factor;
          const bool near = px > at->x - 3 && px < at->right() + 3 && py > at->y - 3 &&
                            py < at->bottom() + 3;
          if (near) {
            ASSERT_EQ(grid.cell(x, y), 0) << x << "," << y;
          }
        }
      }
    }
  }
  // A point without a fix counts as much as the line; a track in every corner leaves none.
  TrackGrid grid = unit_grid();
  grid.add({-44, -44}, FixKind::none);
  EXPECT_EQ(clear_corner(grid, 30, 10, 5, 3)->x, right);
  for (const EastNorth& p : {EastNorth{44, -44}, EastNorth{-44, 44}, EastNorth{44, 44}})
    grid.add(p, FixKind::none);
  EXPECT_FALSE(clear_corner(grid, 30, 10, 5, 3));
  EXPECT_FALSE(clear_corner(unit_grid(), 120, 10, 5, 3));  // wider than the plot
}

TEST(SkyPoint, NorthUpEastRightZenithInTheMiddle) {
  const SkyPoint zenith = sky_point({90, 77});
  EXPECT_NEAR(zenith.x, 0, 1e-12);
  EXPECT_NEAR(zenith.y, 0, 1e-12);
  const SkyPoint north = sky_point({0, 0});
  EXPECT_NEAR(north.y, -1, 1e-12);
  const SkyPoint east = sky_point({30, 64});  // 89.6 degrees
  EXPECT_NEAR(east.x, 2.0 / 3 * std::sin(89.6 * kPi / 180), 1e-12);
  const SkyPoint south = sky_point({60, 128});  // 179.2 degrees
  EXPECT_NEAR(south.y, 1.0 / 3 * -std::cos(179.2 * kPi / 180), 1e-12);
}

std::size_t cells(const SkyTracks::Track& t) {
  std::size_t n = 0;
  for (const auto& piece : t.pieces) n += piece.size();
  return n;
}

TEST(SkyTracks, PathsByPrnBrokenByGapsAndLossesRepeatsAddNothing) {
  SkyTracks sky;
  // PRN 5 rises over ten epochs, two epochs in each cell.
  for (unsigned i = 0; i < 10; ++i) {
    sky.add(5, 10 + i / 2, 40);
    sky.next_epoch();
  }
  ASSERT_EQ(sky.tracks().size(), 1u);
  const SkyTracks::Track& t = *sky.tracks()[0];
  EXPECT_EQ(t.prn, 5);
  ASSERT_EQ(t.pieces.size(), 1u);
  EXPECT_EQ(t.pieces[0].size(), 5u);
  EXPECT_EQ(t.last, (SkyCell{14, 40}));

  // The same rise again the next day: every step was drawn, nothing is added but a start.
  sky.interrupt();
  for (unsigned i = 0; i < 10; ++i) {
    sky.add(5, 10 + i / 2, 40);
    sky.next_epoch();
  }
  EXPECT_LE(cells(t), 6u);

  // Not tracked for an epoch: the track breaks there.
  sky.add(5, 20, 40);
  sky.next_epoch();
  sky.next_epoch();
  sky.add(5, 21, 40);
  sky.next_epoch();
  EXPECT_EQ(t.pieces.back().size(), 1u);

  // A jump far across the sky is a break too, and places that are none are left out.
  sky.add(5, 80, 200);
  sky.next_epoch();
  EXPECT_EQ(t.pieces.back(), (std::vector<SkyCell>{{80, 200}}));
  sky.add(6, 91, 10);
  sky.add(7, 0, 0);
  EXPECT_EQ(sky.tracks().size(), 1u);
}

// A channel's strip as text, a character per column: '.' empty, else the PRN's last digit.
std::string strip_text(const SignalStrips& s, std::size_t channel) {
  std::string out;
  for (std::size_t c = 0; c < s.columns(); ++c) {
    const SignalStrips::Cell& cell = s.cell(channel, c);
    out += cell.count == 0 ? '.' : static_cast<char>('0' + cell.prn % 10);
  }
  return out;
}

TEST(SignalStrips, MeansPerColumnAndTheColourHeldBetweenSparseEpochs) {
  SignalStrips s(16);
  s.add(0, 0, 7, 100);
  s.add(0, 0, 7, 50);
  EXPECT_EQ(s.cell(0, 0).mean(), 75);
  s.add(3, 0, 7, 90);  // the same PRN again: columns 1 and 2 hold its colour
  s.add(6, 0, 8, 90);  // another PRN: nothing held between
  s.interrupt();
  s.add(9, 0, 8, 90);  // after a gap: nothing held
  s.add(12, 0, 8, 90);
  EXPECT_EQ(strip_text(s, 0), "7777..8..8888...");
  EXPECT_EQ(s.cell(0, 1).mean(), 75);
  EXPECT_EQ(s.low(), 50u);
  EXPECT_EQ(s.high(), 100u);

  // An epoch in which the channel is idle or has no signal stops the hold too.
  Epoch tracking;
  tracking.channel[2] = EpochChannel{0x83, 21, 60, 40, 10, 0};
  Epoch idle;
  Epoch searching;
  searching.channel[2] = EpochChannel{0x01, 21, 0, 40, 10, 0};
  s.add_epoch(0, tracking);
  s.add_epoch(2, idle);
  s.add_epoch(4, tracking);
  s.add_epoch(6, searching);
  s.add_epoch(8, tracking);
  s.add_epoch(10, tracking);
  EXPECT_EQ(strip_text(s, 2), "1...1...111.....");
}

TEST(FixStrip, TheKindsOfEachColumnHeldUpToTheNextEpoch) {
  // A step of the strip: an epoch (column, kind) or a gap (column < 0).
  struct Step {
    int column;
    FixKind kind;
  };
  constexpr Step kGap{-1, FixKind::none};
  struct Case {
    const char* legend;
    std::vector<Step> steps;
    std::string want;  // a letter per column: 3, 2, D(R), N(o fix), . none, or [kinds]
  };
  const FixKind k3 = FixKind::fix_3d, k2 = FixKind::fix_2d, dr = FixKind::dead_reckoning,
                no = FixKind::none;
  const std::vector<Case> cases = {
      {"an epoch per column", {{0, k3}, {1, k2}, {2, dr}, {3, no}}, "32DN...."},
      {"the kind before holds over the empty columns", {{0, k3}, {4, k2}, {5, k2}}, "333322.."},
      {"not across a gap", {{0, k3}, kGap, {4, k3}}, "3...3..."},
      {"several kinds in one column", {{1, k3}, {1, no}, {1, k3}, {2, k2}}, ".[3N]2....."},
      {"a hold adds to a column's kinds", {{0, no}, {0, k3}, {3, k2}}, "[3N]332...."},
      {"columns past the end are the last one", {{2, k2}, {20, dr}}, "..22222D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    FixStrip strip(8);
    for (const Step& step : c.steps) {
      if (step.column < 0)
        strip.interrupt();
      else
        strip.add(static_cast<std::size_t>(step.column), step.kind);
    }
    std::string got;
    for (std::size_t col = 0; col < strip.columns(); ++col) {
      std::string kinds;
      for (const auto& [kind, letter] : {std::pair{k3, '3'}, std::pair{k2, '2'},
                                         std::pair{dr, 'D'}, std::pair{no, 'N'}}) {
        if ((strip.kinds(col) & fix_kind_bit(kind)) != 0) kinds += letter;
      }
      got += kinds.empty() ? "." : kinds.size() == 1 ? kinds : "[" + kinds + "]";
    }
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace qx::rawplot
