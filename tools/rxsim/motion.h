// Moving the simulated antenna. (The position commands' ECEF and UTM positions are turned back
// into latitude and longitude by the geodesy library's inverse conversions.)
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

}  // namespace qx::rxsim
