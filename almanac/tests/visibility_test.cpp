#include "visibility.h"

#include <cmath>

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
  // The same point as the geodesy conversion (which differs only in its degree factor).
  const EcefPosition p = geodetic_to_ecef(37.75, -122.5, 0.0);
  EXPECT_NEAR(o.x, p.x, 1e-6);
  EXPECT_NEAR(o.y, p.y, 1e-6);
  EXPECT_NEAR(o.z, p.z, 1e-6);
  const double phi = 37.75 * 3.141592653589793 / 180.0, lam = -122.5 * 3.141592653589793 / 180.0;
  EXPECT_EQ(o.down[0], static_cast<float>(-std::cos(phi) * std::cos(lam)));
  EXPECT_EQ(o.down[2], static_cast<float>(-std::sin(phi)));
  EXPECT_EQ(o.north[2], static_cast<float>(std::cos(phi)));
  EXPECT_EQ(o.east[0], static_cast<float>(-std::sin(lam)));
  EXPECT_EQ(o.east[2], 0.0f);
  EXPECT_EQ(o.sin_mask, std::sin(10.0 * 3.141592653589793 / 180.0));
}

TEST(LineOfSight, StraightUpAndDueEast) {
  const Observer o = observer_setup(0.0, 0.0, 0.0);
  const LineOfSight up = line_of_sight(o, EcefPoint{2.0e7, 0.0, 0.0});
  EXPECT_NEAR(up.up, 1.0, 1e-7);
  EXPECT_NEAR(up.north, 0.0, 1e-7);
  const LineOfSight east = line_of_sight(o, EcefPoint{o.x, 1.0e6, 0.0});
  EXPECT_NEAR(east.east, 1.0, 1e-7);
  EXPECT_NEAR(east.up, 0.0, 1e-7);
}

class SampleSky : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = test::read_bytes(test::sample_almanac());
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
    const auto sky = visible_satellites(orbits_, t0 + epoch * 900.0, 37.75, -122.5, 10.0);
    EXPECT_EQ(static_cast<int>(sky.size()), counts[static_cast<std::size_t>(epoch)]);
  }
}

TEST_F(SampleSky, ASatelliteExactlyAtTheMaskIsNotCounted) {
  const double t0 = gps_day_start(2012, 9, 20);
  OrbitTable one{};
  one[0] = orbits_[0];
  Observer observer = observer_setup(37.75, -122.5, 0.0);
  const double up = line_of_sight(observer, satellite_position(t0, one[0])).up;
  observer.sin_mask = up;
  EXPECT_EQ(schedule_counts(one, observer, t0)[0], 0);
  observer.sin_mask = std::nextafter(up, -2.0);
  EXPECT_EQ(schedule_counts(one, observer, t0)[0], 1);
}

TEST_F(SampleSky, LookAnglesAgreeWithKeplerIteration) {
  const double t = gps_seconds_from_utc(LocalTime{2012, 9, 20, 18, 0, 0});
  const auto sky = visible_satellites(orbits_, t, 37.75, -122.5, 10.0);
  ASSERT_GE(sky.size(), 6u);
  int previous_prn = 0;
  for (const VisibleSatellite& s : sky) {
    SCOPED_TRACE(s.prn);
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
    daz = std::fmin(daz, 360.0 - daz);
    EXPECT_NEAR(daz, 0.0, 0.01 / std::cos(s.elevation_deg * 3.141592653589793 / 180.0));
  }
}

TEST_F(SampleSky, MaskAndMissingAlmanac) {
  const double t = gps_seconds_from_utc(LocalTime{2012, 9, 20, 6, 0, 0});
  const auto low = visible_satellites(orbits_, t, 37.75, -122.5, 0.0);
  const auto high = visible_satellites(orbits_, t, 37.75, -122.5, 45.0);
  EXPECT_GT(low.size(), high.size());
  for (const auto& s : high) EXPECT_GT(s.elevation_deg, 45.0);
  EXPECT_TRUE(visible_satellites(OrbitTable{}, t, 37.75, -122.5, 0.0).empty());
}

}  // namespace
}  // namespace qx
