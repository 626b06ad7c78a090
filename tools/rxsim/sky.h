// The receiver's view of the sky: ten channels kept on the satellites above the mask (the
// almanac library's visible list), their states through the fix sequence, and the dilution of
// precision of the satellites used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim_state.h"
#include "visibility.h"

namespace qx::rxsim {

// Where the receiver is in its fix sequence after a start or restart.
enum class FixStage { kSkySearch, kSearching, kEphemeris, kNavigating };

// Signal level the simulator gives a satellite at that elevation (degrees): 60..150.
std::uint8_t signal_for_elevation(double elevation_deg);
// Azimuth in units of 1.4 degree, 0..255 (359 degrees and up rounds to 0).
std::uint8_t azimuth_units(double azimuth_deg);

// Assigns the highest ten of `visible` to channels, keeping a satellite on the channel it had in
// `previous`; channel states and signals follow `stage`. Satellites with a signal below
// `min_signal` are tracked but never get the ephemeris state that puts them in the fix.
Tracking assign_channels(const Tracking& previous, std::span<const VisibleSatellite> visible,
                         FixStage stage, std::uint8_t min_signal, std::uint32_t almanac_flags);

struct Dops {
  bool ok = false;  // false: too few satellites or a singular geometry
  double pdop = 0.0, hdop = 0.0, vdop = 0.0;
};

// Least-squares DOPs of the given satellites (elevation/azimuth in degrees): 3D with a clock
// term (4 or more satellites), or 2D with the height held (3 or more; vdop 0, pdop = hdop).
Dops compute_dops(std::span<const VisibleSatellite> used, bool two_dimensional);

}  // namespace qx::rxsim
