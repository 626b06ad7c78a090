// An independent propagation for cross-checks: Kepler's equation solved by iteration, the
// textbook GPS almanac orbit, and an observer in double precision. It shares no code with the
// library's series propagator.
#pragma once

#include <cmath>

#include "almanac_pages.h"

namespace qx::test {

// Metres in the earth-fixed frame.
struct Vec3 {
  double x, y, z;
};

// t counts seconds on the same scale as week * 604800 + toa.
inline Vec3 kepler_position(const AlmanacPage& p, double t) {
  const double gm = 3.986008e14, omega_e = 7.2921151467e-5;
  // The page holds the week as signed; the cast brings back the unsigned value, so -1 becomes
  // 65535 as in the orbit loader.
  const double toa_abs = static_cast<std::uint16_t>(p.week) * 604800.0 + p.toa;
  const double a = p.semi_major_axis, e = p.eccentricity;
  const double tk = t - toa_abs;
  const double m = p.mean_anomaly + std::sqrt(gm / (a * a * a)) * tk;
  double ecc_anomaly = m;
  // Each round shrinks the error by about the factor e, so for the small eccentricities used here
  // 50 rounds go far beyond double precision.
  for (int i = 0; i < 50; ++i) ecc_anomaly = m + e * std::sin(ecc_anomaly);
  // atan2 keeps the quadrant, which an arc cosine would lose.
  const double v = std::atan2(std::sqrt(1 - e * e) * std::sin(ecc_anomaly), std::cos(ecc_anomaly) - e);
  const double u = v + p.arg_perigee;
  const double r = a * (1 - e * std::cos(ecc_anomaly));
  // The two omega_e terms add up to the earth's rotation since the start of the week, tk + toa
  // seconds.
  const double node = p.right_ascension + (p.right_ascension_rate - omega_e) * tk - omega_e * p.toa;
  const double xp = r * std::cos(u), yp = r * std::sin(u);
  const double i = p.inclination;
  return {xp * std::cos(node) - yp * std::cos(i) * std::sin(node),
          xp * std::sin(node) + yp * std::cos(i) * std::cos(node), yp * std::sin(i)};
}

struct Topocentric {
  double elevation_deg, azimuth_deg;
};

// Takes degrees, east positive, for an observer at height zero on the ellipsoid.
inline Topocentric look_angles(double lat_deg, double lon_deg, const Vec3& sat) {
  const double pi = std::acos(-1.0);
  const double phi = lat_deg * pi / 180, lam = lon_deg * pi / 180;
  const double a = 6378137.0, e2 = 6.69437999014e-3;
  // The radius of curvature at this latitude; the z coordinate needs the extra factor 1 - e2.
  const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
  const Vec3 obs{n * std::cos(phi) * std::cos(lam), n * std::cos(phi) * std::sin(lam),
                 n * (1 - e2) * std::sin(phi)};
  const Vec3 d{sat.x - obs.x, sat.y - obs.y, sat.z - obs.z};
  const double east = -std::sin(lam) * d.x + std::cos(lam) * d.y;
  const double north = -std::sin(phi) * std::cos(lam) * d.x - std::sin(phi) * std::sin(lam) * d.y +
                       std::cos(phi) * d.z;
  const double up = std::cos(phi) * std::cos(lam) * d.x + std::cos(phi) * std::sin(lam) * d.y +
                    std::sin(phi) * d.z;
  double az = std::atan2(east, north) * 180 / pi;
  // atan2 gives -180 to 180, so due west comes as -90 and becomes 270.
  if (az < 0) az += 360;
  return {std::atan2(up, std::hypot(east, north)) * 180 / pi, az};
}

}  // namespace qx::test
