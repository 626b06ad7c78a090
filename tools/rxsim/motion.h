// Moving the simulated antenna, and the inverse conversions the position commands need
// (ECEF and UTM back to latitude/longitude; the geodesy library only converts forwards).
#pragma once

#include <cstdint>

namespace qx::rxsim {

struct Geodetic {
  double latitude_deg = 0.0;   // north positive
  double longitude_deg = 0.0;  // east positive, -180 < lon <= 180
  double height_m = 0.0;       // above the WGS-84 ellipsoid
};

struct Course {
  Geodetic position;
  double heading_deg = 0.0;  // true, 0 <= h < 360
};

// Moves `distance_m` along the great circle that leaves `from` on its heading (spherical earth
// of mean radius 6371008.8 m) and returns the new position with the heading there, so that a
// steady course follows the great circle. Height is kept.
Course great_circle_step(const Course& from, double distance_m);

// WGS-84 ECEF (metres) to geodetic, iterated to well below a millimetre.
Geodetic geodetic_from_ecef(double x, double y, double z);

// UTM (whole or fractional metres, false easting/northing included) to latitude/longitude:
// the footpoint-latitude inverse of the transverse Mercator series, WGS-84, k0 = 0.9996.
Geodetic geodetic_from_utm(double northing, double easting, int zone, bool south);

}  // namespace qx::rxsim
