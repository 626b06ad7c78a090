// WGS-84 constants and the geodetic to earth-centred, earth-fixed conversion. Every host-side
// conversion uses WGS-84 whichever map datum the receiver is set to (the host holds no datum
// shifts; see map_datum.h).
#pragma once

namespace qx {

inline constexpr double kWgs84A = 6378137.0;                     // semi-major axis, m
inline constexpr double kWgs84E2 = 0.006694379990141316;         // first eccentricity squared
inline constexpr double kWgs84OneMinusE2 = 0.9933056200098587;   // 1 - e^2, the same double
// Radians per degree with 15 significant digits, slightly below pi/180, kept as it is: the
// ECEF integers shown and stored must match the established figures to the metre.
inline constexpr double kEcefRadiansPerDegree = 0.017453292519943;

struct EcefPosition {
  double x = 0.0;  // towards latitude 0, longitude 0, m
  double y = 0.0;  // towards latitude 0, longitude 90 E, m
  double z = 0.0;  // towards the north pole, m
};

// Latitude -90..90 and longitude -180..180 in degrees (north/east positive), height above the
// ellipsoid in metres. Pure; (0, 0, 0) gives exactly (6378137, 0, 0).
EcefPosition geodetic_to_ecef(double latitude_deg, double longitude_deg, double height_m);

}  // namespace qx
