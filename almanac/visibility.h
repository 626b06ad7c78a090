// Satellites above the mask at one time and place, with elevation and azimuth, computed with
// the schedule's own propagation and observer rows (the receiver simulator's sky).
#pragma once

#include <vector>

#include "observer.h"
#include "orbits.h"

namespace qx {

struct VisibleSatellite {
  int prn = 0;               // 1..32
  double elevation_deg = 0;  // above the local horizontal, > mask
  double azimuth_deg = 0;    // from north through east, 0 <= az < 360
};

// Unit line-of-sight components in the observer's north, east and up directions.
struct LineOfSight {
  double north = 0.0, east = 0.0, up = 0.0;
};

LineOfSight line_of_sight(const Observer& observer, const EcefPoint& satellite);

// Every valid satellite with up > sin(mask), strictly (the schedule's test), in PRN order.
// `gps_seconds` as in satellite_position (see gps_seconds_from_utc); latitude/longitude in
// degrees, north/east positive; mask in degrees.
std::vector<VisibleSatellite> visible_satellites(const OrbitTable& orbits, double gps_seconds,
                                                 double latitude_deg, double longitude_deg,
                                                 double mask_angle_deg);

}  // namespace qx
