/*
 * Checks the forward UTM conversion from the outside in: whole positions first, then the zone
 * choice, central meridians, meridian arc, angle wrapping and projection it is built from. A
 * failure in the first test can therefore be traced to a step by seeing which later test fails
 * with it. Expected values are fixed figures or formulas written differently from the code.
 */
#include "utm.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qx {
namespace {

constexpr double kRad = kUtmRadiansPerDegree;

// Whole metres are cut, not rounded: a northing of 4983436.77 is expected as 4983436. Just south
// of the equator y is about -0.11 m, so the false northing gives 9999999.89 and then 9999999,
// while exactly 0 stays north.
TEST(UtmFromGeodetic, KnownPositions) {
  struct Case {
    const char* legend;
    double lat, lon;
    int zone;
    char hemisphere;
    std::int32_t easting, northing;
  };
  const Case cases[] = {
      {"45 N 10 E", 45.0, 10.0, 32, 'N', 578815, 4983436},
      {"Sydney", -33.9, 151.2, 56, 'S', 333568, 6247473},
      {"on the equator and the central meridian", 0.0, 3.0, 31, 'N', 500000, 0},
      {"just south of the equator", -0.000001, 9.0, 32, 'S', 500000, 9999999},
      // On the central meridian the northing is k0 times the meridian arc (8326937.587 m at 75 N).
      {"Svalbard exception, central meridian of 33", 75.0, 15.0, 33, 'N', 500000, 8323606},
      {"setup editor example 3745.12 N 12230.00 W", 37.752, -122.5, 10, 'N', 544046, 4178417},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const UtmPosition utm = utm_from_geodetic(c.lat, c.lon);
    EXPECT_EQ(utm.zone, c.zone);
    EXPECT_EQ(utm.hemisphere, c.hemisphere);
    EXPECT_EQ(utm.easting, c.easting);
    EXPECT_EQ(utm.northing, c.northing);
  }
}

TEST(SelectUtmZone, BoundariesAndExceptions) {
  struct Case {
    const char* legend;
    double lat, lon;
    int zone;
  };
  // The rows come in pairs on either side of a limit. The exceptions are decided on whole degrees
  // cut toward zero, which is why 63.99 counts as 63 and is inside while 64.0 is outside.
  const Case cases[] = {
      {"longitude -180", 10.0, -180.0, 1},
      {"longitude +180", 10.0, 180.0, 1},
      {"longitude 179.99", 10.0, 179.99, 60},
      {"longitude -0.5", 10.0, -0.5, 30},
      {"longitude 0", 10.0, 0.0, 31},
      {"longitude 5.99 is still zone 31", 10.0, 5.99, 31},
      {"longitude 6 starts zone 32", 10.0, 6.0, 32},
      {"60 N 5 E: Norway, zone 32 not 31", 60.0, 5.0, 32},
      {"60 N 2.9 E: west part stays 31", 60.0, 2.9, 31},
      {"56.0 N 5 E: lower edge inside", 56.0, 5.0, 32},
      {"55.9 N 5 E: below the exception", 55.9, 5.0, 31},
      {"63.99 N 5 E: truncated to 63, inside", 63.99, 5.0, 32},
      {"64 N 5 E: above the exception", 64.0, 5.0, 31},
      {"-56.5: truncates to -56, no exception", -56.5, 5.0, 31},
      {"-60 5 E: southern latitudes never take it", -60.0, 5.0, 31},
      {"60 N 12 E: east of the exception", 60.0, 12.0, 33},
      {"72 N 8.9 E", 72.0, 8.9, 31},
      {"72 N 9 E", 72.0, 9.0, 33},
      {"75 N 20.9 E", 75.0, 20.9, 33},
      {"75 N 21 E", 75.0, 21.0, 35},
      {"75 N 32.9 E", 75.0, 32.9, 35},
      {"75 N 33 E", 75.0, 33.0, 37},
      {"75 N 41.9 E", 75.0, 41.9, 37},
      {"75 N 42 E: past the exception", 75.0, 42.0, 38},
      {"71.9 N 9 E: below 72", 71.9, 9.0, 32},
      {"89 N 15 E: no upper bound", 89.0, 15.0, 33},
      {"75 N -5: west of Greenwich unaffected", 75.0, -5.0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // The function takes radians and converts back to degrees before cutting, so rows on a whole
    // degree also show that this detour does not fall below it: 6 E returning as 5.999 would give
    // zone 31.
    EXPECT_EQ(select_utm_zone(c.lat * kRad, c.lon * kRad), c.zone);
  }
}

TEST(UtmCentralMeridian, SixZoneMinus183Degrees) {
  for (std::int16_t zone = 1; zone <= 60; ++zone) {
    SCOPED_TRACE(zone);
    EXPECT_DOUBLE_EQ(utm_central_meridian(zone), (6 * zone - 183) * kRad);
  }
  // Zones 30 and 31 use different branches of the formula; here their meridians, 3 degrees either
  // side of Greenwich, are stated outright.
  EXPECT_DOUBLE_EQ(utm_central_meridian(31), 3 * kRad);
  EXPECT_DOUBLE_EQ(utm_central_meridian(30), -3 * kRad);
}

// The expected value uses sines of 2, 4 and 6 times the latitude, while meridian_arc folds them
// into powers of cos 2 phi. Agreement to a micrometre shows that the folded coefficients are
// right.
TEST(MeridianArc, MatchesTheSineSeries) {
  const double f = kUtmFlattening;
  const double e2 = 1.0 - (1.0 - f) * (1.0 - f), e4 = e2 * e2, e6 = e4 * e2;
  for (const double deg : {-80.0, -45.0, 0.0, 10.0, 37.752, 60.0, 89.0}) {
    SCOPED_TRACE(deg);
    const double p = deg * kRad;
    const double expected =
        kUtmA * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * p -
                 (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * p) +
                 (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * p) - (35 * e6 / 3072) * std::sin(6 * p));
    EXPECT_NEAR(meridian_arc(p), expected, 1e-6);
  }
  // Both the linear term and the sine are exactly 0 here, so no tolerance is needed.
  EXPECT_EQ(meridian_arc(0.0), 0.0);
  EXPECT_NEAR(meridian_arc(90.0 * kRad), 10001965.729, 0.001);  // WGS-84 quarter meridian
}

// Differences of exactly pi or -pi are kept, not flipped to the other sign. 3 - (-3) = 6 exceeds
// pi and becomes 6 - 2 pi, about -0.283.
TEST(WrapAngleDifference, IntoMinusPiPi) {
  constexpr double pi = kUtmPi;
  EXPECT_DOUBLE_EQ(wrap_angle_difference(1.0, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(wrap_angle_difference(pi, -0.0), pi);  // exactly pi stays
  EXPECT_DOUBLE_EQ(wrap_angle_difference(-pi, 0.0), -pi);
  EXPECT_NEAR(wrap_angle_difference(3.0, -3.0), 6.0 - 2 * pi, 1e-15);
  EXPECT_NEAR(wrap_angle_difference(-3.0, 3.0), -6.0 + 2 * pi, 1e-15);
}

// On the central meridian at the origin each term vanishes, so the zeros are exact. x holds odd
// powers of the longitude difference and y even ones, hence mirrored points differ only in the
// sign of x.
TEST(TransverseMercator, OriginAndSymmetry) {
  const PlaneXY origin = transverse_mercator(0.0, 0.5, 1.0, 0.0, 0.5);
  EXPECT_EQ(origin.x, 0.0);
  EXPECT_EQ(origin.y, 0.0);
  const PlaneXY east = transverse_mercator(0.0, 0.0, kUtmK0, 0.7, 0.03);
  const PlaneXY west = transverse_mercator(0.0, 0.0, kUtmK0, 0.7, -0.03);
  EXPECT_DOUBLE_EQ(east.x, -west.x);
  EXPECT_DOUBLE_EQ(east.y, west.y);
  // Across the antimeridian the longitude difference wraps instead of spanning 2 pi.
  // The point lies 0.02 rad east of the central meridian, 0.2 rad north: the textbook series
  // (worked apart from the code) gives x = 124994.211 m, y = 1266997.642 m.
  const PlaneXY wrapped = transverse_mercator(0.0, kUtmPi - 0.01, kUtmK0, 0.2, -kUtmPi + 0.01);
  // The raw difference is -2 pi + 0.02, below -pi, so one full turn is added and 0.02 remains.
  EXPECT_NEAR(wrapped.x, 124994.211, 0.01);
  EXPECT_NEAR(wrapped.y, 1266997.642, 0.01);
}

}  // namespace
}  // namespace qx
