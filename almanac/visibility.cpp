/*
 * Turns satellite positions into directions seen by an observer, and lists the satellites above
 * the mask with their elevation and azimuth.
 */
#include "visibility.h"

#include <cmath>

namespace qx {

LineOfSight line_of_sight(const Observer& o, const EcefPoint& p) {
  const double dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
  const double range = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double lx = dx / range, ly = dy / range, lz = dz / range;
  LineOfSight los;
  los.north = o.north[0] * lx + o.north[1] * ly + o.north[2] * lz;
  los.east = o.east[0] * lx + o.east[1] * ly + o.east[2] * lz;
  // The observer holds a down row, so the sign is flipped.
  los.up = -(o.down[0] * lx + o.down[1] * ly + o.down[2] * lz);
  return los;
}

std::vector<VisibleSatellite> visible_satellites(const OrbitTable& orbits, double gps_seconds,
                                                 double latitude_deg, double longitude_deg,
                                                 double mask_angle_deg) {
  const Observer observer = observer_setup(latitude_deg, longitude_deg, mask_angle_deg);
  std::vector<VisibleSatellite> visible;
  for (int k = 0; k < kOrbitCount; ++k) {
    const OrbitRecord& orbit = orbits[static_cast<std::size_t>(k)];
    if (!orbit.valid) continue;
    const LineOfSight los = line_of_sight(observer, satellite_position(gps_seconds, orbit));
    // Negated so that a NaN, as from a zero range, is skipped too.
    if (!(los.up > observer.sin_mask)) continue;
    constexpr double kDegrees = 180.0 / kOrbitPi;
    double azimuth = std::atan2(los.east, los.north) * kDegrees;
    // atan2 gives -180 to 180; due west comes out as -90 and becomes 270.
    if (azimuth < 0.0) azimuth += 360.0;
    if (!(azimuth < 360.0)) azimuth = 0.0;  // -tiny + 360 rounds to 360
    // Rounding can push up just past 1, where asin gives NaN, hence the cap. Adding 0.0 turns an
    // azimuth of -0.0 into 0.0.
    visible.push_back(VisibleSatellite{k + 1, std::asin(std::fmin(los.up, 1.0)) * kDegrees, azimuth + 0.0});
  }
  return visible;
}

}  // namespace qx
