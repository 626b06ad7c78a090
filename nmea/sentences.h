// One epoch as NMEA 0183 sentences, talker GP, each "$GP...*hh" with its checksum and CR LF, in
// this order: GGA, GSA, GSV (one for each four tracked channels, at least one), RMC, VTG, ZDA.
//
// Field forms: UTC hhmmss.ss, date ddmmyy (ZDA dd,mm,yyyy), latitude ddmm.mmmmm and longitude
// dddmm.mmmmm (rounded to 1e-5 minute), altitude and geoid separation %.1f metres, DOPs %.2f,
// speed %.2f in knots and km/h, course %.2f degrees. A value the epoch does not give leaves its
// field empty (epoch_facts.h says when); unit letters (M, T, N, K) are always written.
//
// - Fix kind (epoch_fix, from the epoch's own 81): GGA quality 0 none, 1 GPS, 2 with RTCM
//   corrections, 6 dead reckoning; GSA 1 none, else 2 or 3 by the fix's dimensions; RMC status A
//   for 2D and 3D fixes, V otherwise (NMEA 2.3: dead reckoning is mode E with status V); the mode
//   indicator of RMC and VTG A, D, E or N. An epoch whose 81 the pairing check rejected
//   (epoch_pairing.h) comes with facts that have no fix.
// - GGA altitude is the receiver's height above the ellipsoid and the geoid separation 0.0: the
//   form receivers without a geoid model use, which tells a client that reads the separation
//   that the height is the ellipsoid's. No altitude, no separation; a fix of two dimensions
//   (2D, dead reckoning in 2D) gives neither, since its height is not measured.
// - Time and date: the UTC time of day whenever the 82 gives one, the date fields (RMC, ZDA)
//   only with a date (an 82 year of 0 leaves them empty).
// - GSA: selection M (forced 2D or 3D) from the setup record's nav mode, A (automatic 2D/3D)
//   for automatic and before any 85; the PRNs in the fix, then empty fields to twelve.
// - GSV: the channels that track a satellite (state not idle, PRN not 0), in channel order, with
//   elevation, azimuth (byte x 1.4 rounded to a degree) and the SNR field: the channel's signal
//   level divided by 3 (unsigned integer division), the receiver's own scale, not dB-Hz; at
//   least 1 for a satellite in the 81's fix (a client counts a satellite as used only with a
//   signal), at most 99 (the field's two digits), empty where it comes to 0 for any other.
// - A magnetic heading goes to VTG's magnetic field; the true fields (VTG, RMC) stay empty.
// - ZDA's local zone is the zone description: hours and minutes added to local time to give UTC
//   (so -offset), from a known 85; empty before one.
#pragma once

#include <cstddef>
#include <string>

#include "epoch_facts.h"
#include "receiver_epoch.h"

namespace qx::nmea {

// Room for the sentences of any one epoch.
inline constexpr std::size_t kMaxEpochSentences = 1024;

// Writes the sentences of `epoch` (its facts already worked out) from `out`; returns their end.
char* write_sentences(const Epoch& epoch, const EpochFacts& facts, char* out);

std::string sentences(const Epoch& epoch);

}  // namespace qx::nmea
