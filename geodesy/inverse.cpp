/*
 * Finds latitude and longitude from earth-centred coordinates or from a UTM grid position. The
 * first route is a closed form without iteration and also gives the height; the second is a series
 * around the footpoint latitude and leaves the height at its default. Each takes its ellipsoid
 * from its own constants, the WGS-84 ones or those of utm.h. Angles stay in radians until the
 * result is stored, and no state is kept between calls.
 */
#include "inverse.h"

#include <cmath>

#include "utm.h"

namespace qx {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// Values from -180 to 180 pass unchanged, both ends included. Outside that, 190 becomes 10 after
// fmod and then -170; -190 gives -10, since fmod keeps the sign, so 360 is added and the result is
// 170.
double normalise_longitude(double degrees) {
  if (degrees > 180.0 || degrees < -180.0) {
    degrees = std::fmod(degrees + 180.0, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    degrees -= 180.0;
  }
  return degrees;
}

}  // namespace

GeodeticPosition ecef_to_geodetic(const EcefPosition& ecef) {
  const double x = ecef.x, y = ecef.y, z = ecef.z;
  const double a = kWgs84A, e2 = kWgs84E2, e4 = e2 * e2;
  const double rho = std::hypot(x, y);
  GeodeticPosition g;
  // On the polar axis the longitude is undefined and is set to 0; atan2 could give 180 there for a
  // negative zero x.
  g.longitude_deg = rho == 0.0 ? 0.0 : std::atan2(y, x) * kDegreesPerRadian;

  const double p = (rho / a) * (rho / a);
  const double q = kWgs84OneMinusE2 * (z / a) * (z / a);
  const double r = (p + q - e4) / 6.0;
  if (r <= 0.0) {
    // Within the evolute of the meridian ellipse, some 40 km around the centre: the closed form
    // does not hold there. A geocentric answer keeps the result finite.
    g.latitude_deg = rho == 0.0 && z == 0.0 ? 0.0 : std::atan2(z, rho) * kDegreesPerRadian;
    g.height_m = std::hypot(rho, z) - a;
    return g;
  }
  // r is above 0 from here on, so the division holds. For (a, 0, 0), q and s are 0, t is 1 and k
  // comes out as 1 - e2, which makes the height 0.
  const double s = e4 * p * q / (4.0 * r * r * r);
  const double t = std::cbrt(1.0 + s + std::sqrt(s * (2.0 + s)));
  const double u = r * (1.0 + t + 1.0 / t);
  const double v = std::sqrt(u * u + e4 * q);
  const double w = e2 * (u + v - q) / (2.0 * v);
  const double k = std::sqrt(u + v + w * w) - w;
  const double d = k * rho / (k + e2);
  const double dz = std::hypot(d, z);
  // The half-angle form needs no division by d, which is 0 at the poles: there dz is |z|, atan2
  // gives 45 or -45 degrees, and doubling makes 90 or -90.
  g.latitude_deg = 2.0 * std::atan2(z, d + dz) * kDegreesPerRadian;
  g.height_m = (k + e2 - 1.0) / k * dz;
  return g;
}

GeodeticPosition geodetic_from_utm(double northing_m, double easting_m, int zone, bool south) {
  const double a = kUtmA;
  const double e2 = 1.0 - (1.0 - kUtmFlattening) * (1.0 - kUtmFlattening);
  const double e4 = e2 * e2, e6 = e4 * e2;
  const double ep2 = e2 / (1.0 - e2);
  const double x = easting_m - kUtmFalseEasting;
  // Southern northings carry a false offset; taking it off makes y negative, so the series below
  // gives a southern latitude without a separate case.
  const double y = south ? northing_m - kUtmFalseNorthingSouth : northing_m;

  // The footpoint latitude: the latitude whose meridian arc is y / k0.
  const double mu = y / kUtmK0 / (a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
  const double root = std::sqrt(1.0 - e2);
  const double e1 = (1.0 - root) / (1.0 + root);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  const double phi1 = mu + (1.5 * e1 - 27.0 * e1_3 / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * e1_3 / 96.0) * std::sin(6.0 * mu) +
                      (1097.0 * e1_4 / 512.0) * std::sin(8.0 * mu);

  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const double c1 = ep2 * cos1 * cos1;
  const double t1 = tan1 * tan1;
  const double w1 = 1.0 - e2 * sin1 * sin1;
  const double n1 = a / std::sqrt(w1);
  const double r1 = a * (1.0 - e2) / (w1 * std::sqrt(w1));
  // The distance from the central meridian as a fraction of the scaled radius n1. On the meridian
  // it is 0, so phi is phi1 and dlambda is 0; the series are meant for small values.
  const double d = x / (n1 * kUtmK0);
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;

  const double phi =
      phi1 - (n1 * tan1 / r1) *
                 (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * ep2) * d4 / 24.0 +
                  (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * ep2 - 3.0 * c1 * c1) *
                      d6 / 720.0);
  // Divides by cos1, which nears 0 towards the poles, so the input must stay within the latitudes
  // UTM covers.
  const double dlambda =
      (d - (1.0 + 2.0 * t1 + c1) * d3 / 6.0 +
       (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * ep2 + 24.0 * t1 * t1) * d5 / 120.0) /
      cos1;

  GeodeticPosition g;
  g.latitude_deg = phi * kDegreesPerRadian;
  // Zone 10 has its central meridian at 60 - 183 = -123. A point 3.5 degrees west of zone 1's
  // meridian comes to -180.5 and is wrapped to 179.5.
  g.longitude_deg = normalise_longitude((6.0 * zone - 183.0) + dlambda * kDegreesPerRadian);
  return g;
}

}  // namespace qx
