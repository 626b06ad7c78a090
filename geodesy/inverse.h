// The inverse conversions: earth-centred, earth-fixed coordinates and UTM back to latitude,
// longitude (and height), on WGS-84 like the forward forms in ecef.h and utm.h. Logs in the ECEF
// or UTM position format are turned into latitude and longitude with them.
#pragma once

#include <cstdint>

#include "ecef.h"

namespace qx {

struct GeodeticPosition {
  double latitude_deg = 0.0;   // north positive, -90..90
  double longitude_deg = 0.0;  // east positive, -180..180
  double height_m = 0.0;       // above the WGS-84 ellipsoid
};

// Vermeille's closed form (2002): no iteration, within a few micrometres of the exact answer
// for any point more than about 50 km from the earth's centre, the poles and the equator
// included. Nearer the centre (no receiver is there) the result is finite but rough; the centre
// itself gives latitude 0, longitude 0, height -a. Inverse of geodetic_to_ecef to well below a
// millimetre (that one uses a degree factor 1.7e-14 short of pi/180).
GeodeticPosition ecef_to_geodetic(const EcefPosition& ecef);

// UTM northing and easting in metres (false northing and easting included; `south` says the
// false northing of the southern hemisphere was added), zone 1..60, to latitude and longitude:
// Snyder's footpoint-latitude inverse of the series utm_from_geodetic uses, so a round trip
// through the two comes back to a millimetre within a zone. Height is left 0. A zone outside
// 1..60 is taken as its central meridian would be (6 x zone - 183 degrees); the longitude is
// brought into -180..180.
GeodeticPosition geodetic_from_utm(double northing_m, double easting_m, int zone, bool south);

}  // namespace qx
