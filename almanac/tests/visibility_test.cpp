/*
 * Checks the look angles and visibility list against fixed values, the schedule's counts and a
 * separate Kepler propagation. The fixture loads one sample almanac twice over: as orbit records,
 * which feed the code under test, and as decoded pages, which feed the reference. Agreement
 * therefore covers decoding, propagation and observer geometry together. The two tests without the
 * fixture need no almanac and pin down the geometry alone.
 */
#include "visibility.h"

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "almanac_fixture.h"
#include "almanac_pages.h"
#include "ecef.h"
#include "kepler_reference.h"
#include "schedule.h"

namespace qx {
namespace {

TEST(ObserverSetup, PositionAndRows) {
  const Observer o = observer_setup(37.75, -122.5, 10.0);
  // Worked independently (WGS-84, height 0): the point and its down, north and east unit
  // vectors at 37.75 N 122.5 W.
  EXPECT_NEAR(o.x, -2713075.708, 0.001);
  EXPECT_NEAR(o.y, -4258675.809, 0.001);
  EXPECT_NEAR(o.z, 3883540.629, 0.001);
  const struct {
    const char* legend;
    std::array<float, 3> row;
    std::array<double, 3> expected;
  } rows[] = {
      {"down", o.down, {0.424837198, 0.666860823, -0.612217280}},
      {"north", o.north, {0.328944105, 0.516338817, 0.790689574}},
      {"east", o.east, {0.843391446, -0.537299608, 0.0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.legend);
    // The rows are floats, whose spacing near 0.8 is about 6e-8, so 1e-7 leaves room for little
    // more than rounding.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(r.row[i], r.expected[i], 1e-7) << i;
  }
  EXPECT_DOUBLE_EQ(o.sin_mask, 0.17364817766693033);  // sin 10 degrees
}

TEST(LineOfSight, StraightUpAndDueEast) {
  // At latitude 0, longitude 0 the x axis points up and the y axis east, so the expected
  // components can be read off the coordinates.
  const Observer o = observer_setup(0.0, 0.0, 0.0);
  const LineOfSight up = line_of_sight(o, EcefPoint{2.0e7, 0.0, 0.0});
  EXPECT_NEAR(up.up, 1.0, 1e-7);
  EXPECT_NEAR(up.north, 0.0, 1e-7);
  // Sharing the observer's x leaves no vertical offset, only one along y.
  const LineOfSight east = line_of_sight(o, EcefPoint{o.x, 1.0e6, 0.0});
  EXPECT_NEAR(east.east, 1.0, 1e-7);
  EXPECT_NEAR(east.up, 0.0, 1e-7);
}

class SampleSky : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = test::read_bytes(test::sample_almanac());
    // A fatal failure here keeps the test body from running on a short or missing almanac.
    ASSERT_EQ(bytes_.size(), 1032u);
    orbits_ = load_orbits(bytes_);
    decode_almanac_pages(bytes_, pages_);
  }
  std::vector<std::uint8_t> bytes_;
  OrbitTable orbits_{};
  AlmanacPageTable pages_{};
};

TEST_F(SampleSky, SameCountsAsTheSchedule) {
  const double t0 = gps_day_start(2012, 9, 20);
  const Observer observer = observer_setup(37.75, -122.5, 10.0);
  const ScheduleCounts counts = schedule_counts(orbits_, observer, t0);
  for (int epoch = 0; epoch < kScheduleEpochs; epoch += 5) {
    SCOPED_TRACE(epoch);
    // Epochs are 900 s apart, so epoch 5 is t0 + 4500 s.
    const auto sky = visible_satellites(orbits_, t0 + epoch * 900.0, 37.75, -122.5, 10.0);
    EXPECT_EQ(static_cast<int>(sky.size()), counts[static_cast<std::size_t>(epoch)]);
  }
}

TEST_F(SampleSky, ASatelliteExactlyAtTheMaskIsNotCounted) {
  const double t0 = gps_day_start(2012, 9, 20);
  OrbitTable one{};
  // With a single orbit filled in, the count can only be 0 or 1.
  one[0] = orbits_[0];
  Observer observer = observer_setup(37.75, -122.5, 0.0);
  const double up = line_of_sight(observer, satellite_position(t0, one[0])).up;
  // The line of sight doesn't depend on the mask, so the mask can be set to the computed value
  // afterwards, making both sides of the comparison equal.
  observer.sin_mask = up;
  EXPECT_EQ(schedule_counts(one, observer, t0)[0], 0);
  // One double step below: -2 is less than the up component of a unit vector, so the step goes
  // downwards.
  observer.sin_mask = std::nextafter(up, -2.0);
  EXPECT_EQ(schedule_counts(one, observer, t0)[0], 1);
}

TEST_F(SampleSky, LookAnglesAgreeWithKeplerIteration) {
  const double t = gps_seconds_from_utc(LocalTime{2012, 9, 20, 18, 0, 0});
  const auto sky = visible_satellites(orbits_, t, 37.75, -122.5, 10.0);
  // Without a minimum, an empty list would pass the loop unchecked.
  ASSERT_GE(sky.size(), 6u);
  int previous_prn = 0;
  for (const VisibleSatellite& s : sky) {
    SCOPED_TRACE(s.prn);
    // Strictly rising numbers rule out duplicates as well as wrong order.
    EXPECT_GT(s.prn, previous_prn);
    previous_prn = s.prn;
    EXPECT_GT(s.elevation_deg, 10.0);
    EXPECT_LE(s.elevation_deg, 90.0);
    EXPECT_GE(s.azimuth_deg, 0.0);
    EXPECT_LT(s.azimuth_deg, 360.0);
    const auto look = test::look_angles(37.75, -122.5,
                                        test::kepler_position(pages_[static_cast<std::size_t>(s.prn - 1)], t));
    EXPECT_NEAR(s.elevation_deg, look.elevation_deg, 0.01);
    double daz = std::fabs(s.azimuth_deg - look.azimuth_deg);
    // Takes the shorter way round: 359.995 against 0.005 differs by 359.99, which becomes 0.01.
    daz = std::fmin(daz, 360.0 - daz);
    // Azimuth circles shrink with the cosine of elevation, so the same error on the sky allows a
    // wider azimuth error: 0.02 degrees at 60 degrees elevation.
    EXPECT_NEAR(daz, 0.0, 0.01 / std::cos(s.elevation_deg * 3.141592653589793 / 180.0));
  }
}

TEST_F(SampleSky, MaskAndMissingAlmanac) {
  const double t = gps_seconds_from_utc(LocalTime{2012, 9, 20, 6, 0, 0});
  // The PRNs above each mask, by the independent Kepler propagation, and as listed.
  const auto reference = [&](double mask) {
    std::vector<int> prns;
    for (int prn = 1; prn <= kAlmanacPages; ++prn) {
      const AlmanacPage& page = pages_[static_cast<std::size_t>(prn - 1)];
      // Strictly above, like the code under test; numbers are collected in rising order, so
      // comparing the lists checks order too.
      if (page.valid && test::look_angles(37.75, -122.5, test::kepler_position(page, t)).elevation_deg > mask) {
        prns.push_back(prn);
      }
    }
    return prns;
  };
  const auto listed = [&](double mask) {
    std::vector<int> prns;
    for (const auto& s : visible_satellites(orbits_, t, 37.75, -122.5, mask)) prns.push_back(s.prn);
    return prns;
  };
  EXPECT_EQ(listed(0.0), reference(0.0));
  EXPECT_EQ(listed(45.0), reference(45.0));
  // The sample almanac's sky over San Francisco at 06:00 UTC on 20 September 2012.
  EXPECT_EQ(listed(0.0), (std::vector<int>{1, 3, 6, 9, 11, 14, 18, 19, 22, 31, 32}));
  EXPECT_EQ(listed(45.0), (std::vector<int>{14, 22}));
  EXPECT_TRUE(visible_satellites(OrbitTable{}, t, 37.75, -122.5, 0.0).empty());
}

}  // namespace
}  // namespace qx
