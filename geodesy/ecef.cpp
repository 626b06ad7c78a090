/*
 * Turns latitude, longitude and height into earth-centred metres in one step without state: the
 * normal's length n plus the height is projected onto the equatorial plane and, shortened by 1 -
 * e^2, onto the polar axis.
 */
#include "ecef.h"

#include <cmath>

namespace qx {

EcefPosition geodetic_to_ecef(double latitude_deg, double longitude_deg, double height_m) {
  const double phi = latitude_deg * kEcefRadiansPerDegree;
  const double lambda = longitude_deg * kEcefRadiansPerDegree;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  // On the equator s is 0 and n is exactly kWgs84A; at a pole it grows to about 6399594 m.
  const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * s * s);  // prime-vertical radius
  return EcefPosition{std::cos(lambda) * ((n + height_m) * c), std::sin(lambda) * ((n + height_m) * c),
                      (n * kWgs84OneMinusE2 + height_m) * s};
}

}  // namespace qx
