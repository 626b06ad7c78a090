// Orbits for propagation: the almanac frame's pages turned into the elements the propagator
// uses, and the propagator itself. The schedule and the receiver simulator both go through
// `satellite_position`, so there is one propagation in the system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace qx {

inline constexpr double kOrbitGm = 398600800000000.0;             // m^3/s^2
inline constexpr double kEarthRotationRate = 7.2921151467e-05;    // rad/s
inline constexpr double kSecondsPerWeek = 604800.0;
inline constexpr double kOrbitPi = 3.141592653589793;             // degrees to radians: x pi / 180.0
inline constexpr int kOrbitCount = 32;                             // PRN 1..32, index PRN - 1

struct OrbitRecord {
  bool valid = false;            // the page's status byte was 0
  double a = 0.0;                // semi-major axis, m
  double e = 0.0;                // eccentricity
  double one_minus_e2 = 0.0;     // 1 - e*e
  double sqrt_one_minus_e2 = 0.0;
  double node0 = 0.0;            // right ascension of the ascending node, rad
  double sin_w = 0.0, cos_w = 0.0;  // of the argument of perigee
  double m0 = 0.0;               // mean anomaly at toa, rad
  double n = 0.0;                // mean motion sqrt(GM / a^3), rad/s
  double incl = 0.0;             // inclination, rad (raw value read unsigned)
  double node_rate = 0.0;        // rate of right ascension - earth rotation rate, rad/s
  double toa_abs = 0.0;          // week * 604800 + toa: seconds since the start of GPS week 0
};

using OrbitTable = std::array<OrbitRecord, kOrbitCount>;

struct EcefPoint {
  double x = 0.0, y = 0.0, z = 0.0;  // metres, earth-centred earth-fixed
};

// Finds the almanac frame in `bytes` by its header 24 24 04 04 86 00 (the first occurrence) and
// fills one record per page whose status byte is 0. Pages after the end of the bytes, or cut
// by it, stay not valid; with no header found no record is valid. Never reads past the span.
OrbitTable load_orbits(std::span<const std::uint8_t> bytes);
// The same from a file (normally "1032.alm"); a file that cannot be read gives no valid record.
OrbitTable load_orbits_file(const std::filesystem::path& file);

// ECEF position of the satellite of `orbit` at `t`, seconds since the start of GPS week 0
// (GPS time, leap seconds not applied). Series in the eccentricity for the true anomaly, no
// Kepler iteration: good to better than 1e-10 in sin/cos of the true anomaly for e <= 0.02.
EcefPoint satellite_position(double t, const OrbitRecord& orbit);

}  // namespace qx
