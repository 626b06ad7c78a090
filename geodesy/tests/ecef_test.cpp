#include "ecef.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "map_datum.h"

namespace qx {
namespace {

TEST(GeodeticToEcef, KnownPoints) {
  struct Case {
    const char* legend;
    double lat, lon, h;
    double x, y, z, tolerance;
  };
  const Case cases[] = {
      {"origin is exact", 0.0, 0.0, 0.0, 6378137.0, 0.0, 0.0, 0.0},
      {"45 N 10 E", 45.0, 10.0, 0.0, 4448958.522, 784471.424, 4487348.409, 0.001},
      // Worked by hand: N = a / sqrt(1 - e2 sin^2 45) = 6388838.290 m; X, Y take (N + h) cos,
      // Z takes (N (1 - e2) + h) sin, so a wrong height term in Z shows here.
      {"45 N 10 E at 1000 m", 45.0, 10.0, 1000.0, 4449654.887, 784594.211, 4488055.516, 0.001},
      {"33.9 S 151.2 E at 40 m", -33.9, 151.2, 40.0, -4643975.121, 2553046.928, -3537267.658, 0.001},
      {"height adds along the normal at the equator", 0.0, 90.0, 1000.0, 0.0, 6379137.0, 0.0, 1e-6},
      {"north pole", 90.0, 0.0, 0.0, 0.0, 0.0, 6356752.314, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const EcefPosition p = geodetic_to_ecef(c.lat, c.lon, c.h);
    EXPECT_NEAR(p.x, c.x, c.tolerance);
    EXPECT_NEAR(p.y, c.y, c.tolerance);
    EXPECT_NEAR(p.z, c.z, c.tolerance);
  }
}

TEST(GeodeticToEcef, SetupEditorExampleCutTowardZero) {
  // 3745.12 N, 12230.00 W at altitude 0, as the setup editor stores it.
  const EcefPosition p = geodetic_to_ecef(37.752, -122.5, 0.0);
  EXPECT_EQ(static_cast<std::int32_t>(p.x), -2713002);
  EXPECT_EQ(static_cast<std::int32_t>(p.y), -4258561);
  EXPECT_EQ(static_cast<std::int32_t>(p.z), 3883716);
}

TEST(GeodeticToEcef, UsesTheFifteenDigitDegreeFactor) {
  // With the exact pi/180 the angle at 90 degrees would give cos = 6.1e-17, here it is the
  // cosine of an angle 2.95e-14 rad short of pi/2: x = a * 2.95e-14.
  const EcefPosition p = geodetic_to_ecef(0.0, 90.0, 0.0);
  EXPECT_NEAR(p.x, 6378137.0 * (90.0 * (3.141592653589793 / 180.0 - 0.017453292519943)), 1e-9);
  EXPECT_GT(p.x, 1e-7);
}

TEST(MapDatum, NamesAndWrapAround) {
  EXPECT_EQ(map_datum_name(0), "WGS-84    ");
  EXPECT_EQ(map_datum_name(4), "GT BRITAIN");
  EXPECT_EQ(map_datum_name(7), "TOKYO     ");
  for (const auto name : kMapDatumNames) EXPECT_EQ(name.size(), 10u) << name;
  EXPECT_EQ(map_datum_name(8), "          ");
  EXPECT_EQ(map_datum_name(-1), "          ");
  EXPECT_EQ(next_map_datum(7), 0);
  EXPECT_EQ(next_map_datum(3), 4);
  EXPECT_EQ(previous_map_datum(0), 7);
  EXPECT_EQ(previous_map_datum(5), 4);
  EXPECT_EQ(next_map_datum(42), 0);
}

}  // namespace
}  // namespace qx
