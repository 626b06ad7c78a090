/*
 * Projects latitude and longitude to UTM metres. utm_from_geodetic converts to radians, picks the
 * zone, takes that zone's central meridian and runs the series around it, then adds the false
 * offsets and cuts to whole metres. The zone has to come first because the projection depends on
 * its meridian. The functions keep no state between calls.
 */
#include "utm.h"

#include <cmath>

#include "truncate.h"

namespace qx {
namespace {

struct Derived {
  double e2, e4, e6, ep2;
};

// Derived from a and f at every call rather than stored, so they are exactly these doubles.
Derived derived() {
  Derived d;
  d.e2 = 1.0 - (1.0 - kUtmFlattening) * (1.0 - kUtmFlattening);
  d.e4 = d.e2 * d.e2;
  d.e6 = d.e4 * d.e2;
  d.ep2 = d.e2 / (1.0 - d.e2);
  return d;
}

}  // namespace

std::int16_t select_utm_zone(double latitude_rad, double longitude_rad) {
  const double latitude = latitude_rad * kUtmDegreesPerRadian;
  double longitude = longitude_rad * kUtmDegreesPerRadian;
  // Without this shift the cut toward zero would put -0.5 in the same cell as 0.5. Now -0.5
  // becomes 359.5, and 359 / 6 + 31 = 90 wraps to zone 30.
  if (longitude < 0.0) longitude += 360.0;
  const int ilat = truncate_to_int(latitude);
  const int ilon = truncate_to_int(longitude);
  int zone = ilon / 6 + 31;
  if (zone > 60) zone -= 60;
  // Longitudes outside the ranges listed in these branches keep the regular six-degree zone found
  // above.
  if (ilat >= 56 && ilat < 64) {
    if (ilon >= 0 && ilon < 3) zone = 31;
    else if (ilon >= 3 && ilon < 12) zone = 32;
  } else if (ilat >= 72) {
    if (ilon >= 0 && ilon < 9) zone = 31;
    else if (ilon >= 9 && ilon < 21) zone = 33;
    else if (ilon >= 21 && ilon < 33) zone = 35;
    else if (ilon >= 33 && ilon < 42) zone = 37;
  }
  return static_cast<std::int16_t>(zone);
}

double utm_central_meridian(std::int16_t zone) {
  // Stays in whole degrees until the end: zone 32 gives 1 x 6 + 3 = 9, zone 10 gives -(20 x 6 + 3)
  // = -123.
  const int degrees = zone > 30 ? (zone - 31) * 6 + 3 : -((30 - zone) * 6 + 3);
  return degrees * kUtmRadiansPerDegree;
}

double meridian_arc(double phi) {
  const Derived d = derived();
  const double c1 = -d.e2 * 0.25;
  const double c2 = -d.e4 * 0.046875;
  const double c3 = -d.e6 * 0.01953125;
  const double s = std::sin(2.0 * phi);
  const double c = std::cos(2.0 * phi);
  // With sin 4 phi = 2 s c and sin 6 phi = s (4 c c - 1), the sine series needs only one sine and
  // one cosine. The -1 of the last term is folded into p1, so its factor on c3 belongs together
  // with the one in the return line.
  const double p1 = 1.5 * c1 + 2.0 * c2 + 1.666666666666667 * c3;
  const double p2 = 2.5 * c2 + 4.5 * c3;
  return kUtmA * ((1.0 + c1 + c2 + c3) * phi + s * (p1 - (p2 - 2.3333333333333335 * c3 * c) * c));
}

// Takes off or adds a single turn, so a difference of several turns is not fully reduced.
double wrap_angle_difference(double a, double b) {
  const double d = a - b;
  if (d > kUtmPi) return d - 2.0 * kUtmPi;
  if (d < -kUtmPi) return d + 2.0 * kUtmPi;
  return d;
}

PlaneXY transverse_mercator(double phi0, double lambda0, double k0, double phi, double lambda) {
  const Derived d = derived();
  const double m0 = meridian_arc(phi0);
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  const double n = kUtmA / std::sqrt(1.0 - d.e2 * sin_phi * sin_phi);
  const double t = std::tan(phi);
  const double tt = t * t;
  const double c = d.ep2 * cos_phi * cos_phi;
  // The difference is wrapped before scaling by the cosine; otherwise a point across the
  // antimeridian would enter the series with nearly a full turn.
  const double a = wrap_angle_difference(lambda, lambda0) * cos_phi;
  const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a, a6 = a5 * a;
  PlaneXY p;
  p.x = k0 * n *
        (a + (1.0 - tt + c) * 0.166666667 * a3 +
         (5.0 - 18.0 * tt + tt * tt + 72.0 * c - 58.0 * d.ep2) * 0.00833333333 * a5);
  p.y = k0 * (meridian_arc(phi) - m0 +
              n * t *
                  (0.5 * a2 + (5.0 - tt + 9.0 * c + 4.0 * c * c) * 0.0416666667 * a4 +
                   (61.0 - 58.0 * tt + tt * tt + 600.0 * c - 330.0 * d.ep2) * 0.00138888889 * a6));
  return p;
}

UtmPosition utm_from_geodetic(double latitude_deg, double longitude_deg) {
  const double phi = latitude_deg * kUtmRadiansPerDegree;
  const double lambda = longitude_deg * kUtmRadiansPerDegree;
  UtmPosition utm;
  utm.zone = select_utm_zone(phi, lambda);
  const PlaneXY p = transverse_mercator(0.0, utm_central_meridian(utm.zone), kUtmK0, phi, lambda);
  const double easting = p.x + kUtmFalseEasting;
  double y = p.y;
  utm.hemisphere = 'N';
  // The sign is tested before the metres are cut: -0.11 would cut to 0 and count as north.
  if (y < 0.0) {
    y += kUtmFalseNorthingSouth;
    utm.hemisphere = 'S';
  }
  utm.northing = truncate_to_int32(y);
  utm.easting = truncate_to_int32(easting);
  return utm;
}

}  // namespace qx
