// Universal Transverse Mercator, forward: zone selection with the Norway and Svalbard
// exceptions, the meridian arc and the transverse Mercator series (Snyder), on WGS-84 with the
// decimal series constants kept as written (0.166666667 for 1/6 ...), so that eastings and
// northings match the established figures to the metre. The inverse is in inverse.h.
#pragma once

#include <cstdint>

namespace qx {

inline constexpr double kUtmA = 6378137.0;
inline constexpr double kUtmFlattening = 0.003352810664747481;
inline constexpr double kUtmK0 = 0.9996;
inline constexpr double kUtmFalseEasting = 500000.0;
inline constexpr double kUtmFalseNorthingSouth = 10000000.0;
inline constexpr double kUtmRadiansPerDegree = 0.017453292519943295;
inline constexpr double kUtmDegreesPerRadian = 57.29577951308232;
inline constexpr double kUtmPi = 3.141592653589793;

struct UtmPosition {
  std::int32_t northing = 0;  // m, whole (cut toward zero), 10000000 added in the south
  std::int32_t easting = 0;   // m, whole (cut toward zero), 500000 added
  std::int16_t zone = 0;      // 1..60
  char hemisphere = 'N';      // 'N' or 'S' (a northing of exactly 0 is 'N')
};

struct PlaneXY {
  double x = 0.0;  // m, east of the central meridian, no false easting
  double y = 0.0;  // m, north of the origin latitude, no false northing
};

// Latitude -90..90 (the poles excluded: tan is infinite there), longitude -180..180, degrees.
UtmPosition utm_from_geodetic(double latitude_deg, double longitude_deg);

// Zone 1..60 from angles in radians (longitude -pi..pi). Decided on the whole degrees cut
// toward zero: 56 <= lat < 64 and 0..11 E give 31/32; lat >= 72 (no upper bound) and 0..41 E
// give 31/33/35/37. Longitude -180 and +180 both give zone 1.
std::int16_t select_utm_zone(double latitude_rad, double longitude_rad);

// Central meridian of zone 1..60, radians: 6 * zone - 183 degrees.
double utm_central_meridian(std::int16_t zone);

// Distance along the meridian from the equator to latitude phi (radians, -pi/2..pi/2), m.
double meridian_arc(double phi);

// a - b brought into [-pi, pi] for a - b within (-3 pi, 3 pi).
double wrap_angle_difference(double a, double b);

// Projects phi, lambda (radians) with origin latitude phi0, central meridian lambda0 and scale
// k0. Accurate within a few degrees of the central meridian, as UTM zones are.
PlaneXY transverse_mercator(double phi0, double lambda0, double k0, double phi, double lambda);

}  // namespace qx
