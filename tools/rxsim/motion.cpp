#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecef.h"

namespace qx::rxsim {

namespace {

constexpr double kMeanEarthRadius = 6371008.8;
constexpr double kA = kWgs84A;
constexpr double kE2 = kWgs84E2;
constexpr double kRad = std::numbers::pi / 180.0;

double normalise_longitude(double lon) {
  lon = std::fmod(lon + 180.0, 360.0);
  if (lon <= 0.0) lon += 360.0;
  return lon - 180.0;
}

double normalise_heading(double h) {
  h = std::fmod(h, 360.0);
  if (h < 0.0) h += 360.0;
  return h >= 360.0 ? 0.0 : h;
}

}  // namespace

Course great_circle_step(const Course& from, double distance_m) {
  const double phi1 = from.position.latitude_deg * kRad;
  const double lambda1 = from.position.longitude_deg * kRad;
  const double theta = from.heading_deg * kRad;
  const double delta = distance_m / kMeanEarthRadius;
  const double sin_phi2 =
      std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta);
  const double phi2 = std::asin(std::clamp(sin_phi2, -1.0, 1.0));
  const double lambda2 =
      lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                           std::cos(delta) - std::sin(phi1) * sin_phi2);
  // Heading at the new point: the reverse of the bearing back to the start.
  const double dl = lambda1 - lambda2;
  const double back = std::atan2(std::sin(dl) * std::cos(phi1),
                                 std::cos(phi2) * std::sin(phi1) -
                                     std::sin(phi2) * std::cos(phi1) * std::cos(dl));
  Course to;
  to.position.latitude_deg = phi2 / kRad;
  to.position.longitude_deg = normalise_longitude(lambda2 / kRad);
  to.position.height_m = from.position.height_m;
  to.heading_deg = distance_m == 0.0 ? from.heading_deg : normalise_heading(back / kRad + 180.0);
  return to;
}

Geodetic geodetic_from_ecef(double x, double y, double z) {
  const double p = std::hypot(x, y);
  Geodetic g;
  g.longitude_deg = std::atan2(y, x) / kRad;
  if (p < 1e-3) {  // on the axis
    const double b = kA * std::sqrt(1.0 - kE2);
    g.latitude_deg = z >= 0.0 ? 90.0 : -90.0;
    g.height_m = std::abs(z) - b;
    g.longitude_deg = 0.0;
    return g;
  }
  double phi = std::atan2(z, p * (1.0 - kE2));
  double h = 0.0;
  for (int i = 0; i < 10; ++i) {
    const double s = std::sin(phi);
    const double n = kA / std::sqrt(1.0 - kE2 * s * s);
    h = p / std::cos(phi) - n;
    phi = std::atan2(z, p * (1.0 - kE2 * n / (n + h)));
  }
  g.latitude_deg = phi / kRad;
  g.height_m = h;
  return g;
}

Geodetic geodetic_from_utm(double northing, double easting, int zone, bool south) {
  constexpr double k0 = 0.9996;
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  const double ep2 = kE2 / (1.0 - kE2);
  const double x = easting - 500000.0;
  const double y = south ? northing - 10000000.0 : northing;
  const double mu = y / k0 / (kA * (1.0 - kE2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
  const double r = std::sqrt(1.0 - kE2);
  const double e1 = (1.0 - r) / (1.0 + r);
  const double phi1 = mu + (1.5 * e1 - 27.0 * std::pow(e1, 3) / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1 * e1 / 16.0 - 55.0 * std::pow(e1, 4) / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * std::pow(e1, 3) / 96.0) * std::sin(6.0 * mu) +
                      (1097.0 * std::pow(e1, 4) / 512.0) * std::sin(8.0 * mu);
  const double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = std::tan(phi1);
  const double cc = ep2 * c1 * c1;
  const double tt = t1 * t1;
  const double n1 = kA / std::sqrt(1.0 - kE2 * s1 * s1);
  const double r1 = kA * (1.0 - kE2) / std::pow(1.0 - kE2 * s1 * s1, 1.5);
  const double d = x / (n1 * k0);
  const double phi =
      phi1 - (n1 * t1 / r1) *
                 (d * d / 2.0 -
                  (5.0 + 3.0 * tt + 10.0 * cc - 4.0 * cc * cc - 9.0 * ep2) * std::pow(d, 4) / 24.0 +
                  (61.0 + 90.0 * tt + 298.0 * cc + 45.0 * tt * tt - 252.0 * ep2 - 3.0 * cc * cc) *
                      std::pow(d, 6) / 720.0);
  const double lambda0 = (6.0 * zone - 183.0) * kRad;
  const double lambda =
      lambda0 + (d - (1.0 + 2.0 * tt + cc) * std::pow(d, 3) / 6.0 +
                 (5.0 - 2.0 * cc + 28.0 * tt - 3.0 * cc * cc + 8.0 * ep2 + 24.0 * tt * tt) *
                     std::pow(d, 5) / 120.0) /
                    c1;
  Geodetic g;
  g.latitude_deg = phi / kRad;
  g.longitude_deg = normalise_longitude(lambda / kRad);
  return g;
}

}  // namespace qx::rxsim
