// The inverse conversions against values worked out independently (the forward forms evaluated
// in 40-digit arithmetic, the exact transverse Mercator by Krueger's series to sixth order in n),
// and round trips through the forward forms.
#include "inverse.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "ecef.h"
#include "utm.h"

namespace qx {
namespace {

constexpr double kPi = 3.141592653589793;
// Turns a tolerance in metres into degrees: a millimetre is 0.001 / 111319.49, about 9e-9 degree.
constexpr double kMetresPerDegree = 111319.49;  // on the equator; less towards the poles

// Feeds coordinates worked out elsewhere straight into the inverse, so an error that a round trip
// would cancel shows here.
TEST(EcefToGeodetic, IndependentValues) {
  struct Case {
    double lat, lon, h;  // the point
    double x, y, z;      // its ECEF coordinates, from exact pi/180 in 40 digits
  };
  // Longitudes are compared without wrapping, so the row at 180 with y = +0 has to give +180, not
  // -180. At the pole x and y are both 0 and the longitude has to come out as 0.
  const Case cases[] = {
      {45, 10, 0, 4448958.522428, 784471.423557, 4487348.408866},
      {37.752, -122.5, 10, -2713006.934640, -4258567.855924, 3883722.268760},
      {-33.9, 151.2, 40, -4643975.121230, 2553046.927564, -3537267.657710},
      {89.99, 45, 100, 789.808041, 789.808041, 6356852.216772},
      {-89.999, -120, -30, -55.846728, -96.729370, -6356722.313270},
      {0, 0, 0, 6378137.000000, 0.000000, 0.000000},
      {0, 180, 1000, -6379137.000000, 0.000000, 0.000000},
      {60, -0.5, 8848, 3201406.682525, -27938.252863, 5508139.726711},
      {-0.0001, -179.9999, -50, -6378086.999981, -11.131862, -11.057340},
      {90, 0, 0, 0.000000, 0.000000, 6356752.314245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.h);
    const GeodeticPosition g = ecef_to_geodetic({c.x, c.y, c.z});
    // The ECEF values are given to a micrometre: 1e-10 degree is 11 micrometres.
    EXPECT_NEAR(g.latitude_deg, c.lat, 1e-10);
    // Meridians close up towards the poles, so the same distance is a wider angle there. The floor
    // of 1e-4 keeps the divisor away from 0 at latitude 90 and limits the tolerance to 1e-6
    // degree.
    EXPECT_NEAR(g.longitude_deg, c.lon, 1e-10 / std::max(std::cos(c.lat * kPi / 180), 1e-4));
    EXPECT_NEAR(g.height_m, c.h, 1e-5);
  }
}

TEST(EcefToGeodetic, NearTheCentreStaysFinite) {
  for (const EcefPosition p : {EcefPosition{0, 0, 0}, EcefPosition{1000, -2000, 500},
                               EcefPosition{0, 0, 30000}, EcefPosition{-40000, 0, 0}}) {
    const GeodeticPosition g = ecef_to_geodetic(p);
    EXPECT_TRUE(std::isfinite(g.latitude_deg) && std::isfinite(g.longitude_deg) &&
                std::isfinite(g.height_m));
    EXPECT_LE(std::abs(g.latitude_deg), 90.0);
    // The shallowest of these points, 30 km up the polar axis, is still about 6327 km below the
    // surface.
    EXPECT_LT(g.height_m, -6.3e6);
  }
  EXPECT_EQ(ecef_to_geodetic({0, 0, 0}).height_m, -kWgs84A);
}

// The fixed seed makes a failure repeatable, and ASSERT stops at the first bad point instead of
// reporting thousands.
TEST(EcefToGeodetic, RoundTripsThroughTheForwardFormToAMillimetre) {
  std::mt19937 rng(770);
  std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0), h(-500.0, 100000.0);
  for (int i = 0; i < 20000; ++i) {
    const double la = lat(rng), lo = lon(rng), he = h(rng);
    const GeodeticPosition g = ecef_to_geodetic(geodetic_to_ecef(la, lo, he));
    SCOPED_TRACE(testing::Message() << la << " " << lo << " " << he);
    ASSERT_NEAR(g.latitude_deg, la, 0.001 / kMetresPerDegree);
    // The cosine turns the longitude error into a distance along the parallel; near a pole a
    // millimetre can be a large angle.
    ASSERT_NEAR((g.longitude_deg - lo) * std::cos(la * kPi / 180), 0.0, 0.001 / kMetresPerDegree);
    ASSERT_NEAR(g.height_m, he, 0.001);
  }
}

// The reference figures come from the exact projection, so each row's tolerance has to allow for
// the terms the series leaves out. These grow away from the central meridian: 1 mm is enough at
// 151.2 E in zone 56 (1.8 degrees off), 5 cm is allowed at 5 E in zone 32 (4 degrees off).
TEST(GeodeticFromUtm, IndependentValues) {
  struct Case {
    double lat, lon;
    int zone;
    bool south;
    double northing, easting;  // exact transverse Mercator
    double tolerance_m;        // what the series gives away there
  };
  const Case cases[] = {
      {45, 10, 32, false, 4983436.7683, 578815.3029, 0.001},
      {37.752, -122.5, 10, false, 4178417.1536, 544046.2271, 0.001},
      {-33.9, 151.2, 56, true, 6247473.3368, 333568.9410, 0.001},
      {0.0, 3.0, 31, false, 0.0000, 500000.0000, 0.001},
      {-0.000001, 9.0, 32, true, 9999999.8895, 500000.0000, 0.001},
      {75.0, 15.0, 33, false, 8323606.8122, 500000.0000, 0.001},
      {-45.5, -69.2, 19, true, 4961484.0442, 484374.6404, 0.001},
      {52.5, 2.9, 31, false, 5816656.7062, 493211.6940, 0.001},
      {-12.0, -77.0, 18, true, 8672655.9358, 282241.1453, 0.01},
      // Four degrees from the central meridian (the Norway exception): the series drifts.
      {60.0, 5.0, 32, false, 6658157.2024, 276979.9264, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
    const GeodeticPosition g = geodetic_from_utm(c.northing, c.easting, c.zone, c.south);
    EXPECT_NEAR(g.latitude_deg, c.lat, c.tolerance_m / kMetresPerDegree);
    EXPECT_NEAR((g.longitude_deg - c.lon) * std::cos(c.lat * kPi / 180), 0.0,
                c.tolerance_m / kMetresPerDegree);
    EXPECT_EQ(g.height_m, 0.0);
  }
}

// Calls transverse_mercator directly because utm_from_geodetic would cut the metres and choose the
// zone itself. Here the zone is drawn first and the longitude is placed within three degrees of
// its central meridian.
TEST(GeodeticFromUtm, RoundTripsThroughTheForwardSeriesToAMillimetre) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> lat(-80.0, 84.0), offset(-3.0, 3.0);
  std::uniform_int_distribution<int> zone(1, 60);
  for (int i = 0; i < 20000; ++i) {
    const int z = zone(rng);
    const double la = lat(rng);
    const double central = 6.0 * z - 183.0;
    double lo = central + offset(rng);
    if (lo > 180.0) lo -= 360.0;
    if (lo < -180.0) lo += 360.0;
    const PlaneXY p = transverse_mercator(0.0, utm_central_meridian(static_cast<std::int16_t>(z)),
                                          kUtmK0, la * kUtmRadiansPerDegree,
                                          lo * kUtmRadiansPerDegree);
    // As in utm_from_geodetic, a negative y means south. The projection adds no offsets, so the
    // false northing and easting are supplied in the call below.
    const bool south = p.y < 0.0;
    const GeodeticPosition g = geodetic_from_utm(south ? p.y + kUtmFalseNorthingSouth : p.y,
                                                 p.x + kUtmFalseEasting, z, south);
    SCOPED_TRACE(testing::Message() << "zone " << z << " " << la << " " << lo);
    ASSERT_NEAR(g.latitude_deg, la, 0.001 / kMetresPerDegree);
    // At the outer edges of zones 1 and 60 the result may land on the other side of 180:
    // 179.999999999 against -180 differs by almost 360 and has to count as almost 0.
    double dlon = g.longitude_deg - lo;
    if (dlon > 180.0) dlon -= 360.0;
    if (dlon < -180.0) dlon += 360.0;
    ASSERT_NEAR(dlon * std::cos(la * kPi / 180), 0.0, 0.001 / kMetresPerDegree);
  }
}

TEST(GeodeticFromUtm, TheWholeMetresOfTheReceiverComeBackWithinAMetre) {
  // What a UTM log holds: utm_from_geodetic cuts the metres toward zero.
  const UtmPosition u = utm_from_geodetic(-33.9, 151.2);
  const GeodeticPosition g = geodetic_from_utm(u.northing, u.easting, u.zone, u.hemisphere == 'S');
  EXPECT_NEAR(g.latitude_deg, -33.9, 1.0 / kMetresPerDegree);
  // A metre of easting at 33.9 S spans as much longitude as 1 / cos 33.9, about 1.2 metres, on the
  // equator.
  EXPECT_NEAR(g.longitude_deg, 151.2, 1.2 / kMetresPerDegree);
  // Zone 1's western edge and zone 60's eastern edge stay within -180..180.
  EXPECT_NEAR(geodetic_from_utm(5000000, 300000, 1, false).longitude_deg, -179.8, 0.3);
  EXPECT_NEAR(geodetic_from_utm(5000000, 700000, 60, false).longitude_deg, 179.8, 0.3);
  // On the equator 300 km from the central meridian is about 2.7 degrees, so these two points lie
  // near 179.7 E and 179.7 W.
  EXPECT_LE(geodetic_from_utm(0, 800000, 60, false).longitude_deg, 180.0);
  EXPECT_GE(geodetic_from_utm(0, 200000, 1, false).longitude_deg, -180.0);
}

}  // namespace
}  // namespace qx
