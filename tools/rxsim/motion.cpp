/*
 * Works out where the antenna is after travelling a given distance on a sphere, and which way it
 * then points. The result is a complete Course that can be fed back in as the next start, so
 * repeated steps stay on one great circle.
 */
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qx::rxsim {

namespace {

constexpr double kMeanEarthRadius = 6371008.8;
constexpr double kRad = std::numbers::pi / 180.0;

// Maps into (-180, 180]: 190 gives fmod 10 and so -170, while -180 gives 0, is lifted to 360 and
// becomes 180.
double normalise_longitude(double lon) {
  lon = std::fmod(lon + 180.0, 360.0);
  if (lon <= 0.0) lon += 360.0;
  return lon - 180.0;
}

// A tiny negative angle plus 360 can round to exactly 360, which the last test turns into 0.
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
  // Rounding near a pole can push the sine just past 1, where asin would return NaN.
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
  // With no distance there is no bearing back to the start, so the old heading is kept.
  to.heading_deg = distance_m == 0.0 ? from.heading_deg : normalise_heading(back / kRad + 180.0);
  return to;
}

}  // namespace qx::rxsim
