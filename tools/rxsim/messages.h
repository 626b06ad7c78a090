// The receiver's output frames: messages 81..86 and the type 0x01 announcement, built from the
// receiver's state in the layout the hosts decode (big-endian fields at fixed offsets).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim_state.h"

namespace qx::rxsim {

using Frame = std::vector<std::uint8_t>;

// "$$", L, type, body, checksum, line feed; L = body size + 4.
Frame make_frame(std::uint8_t type, std::span<const std::uint8_t> body);

// Position and velocity in `output_format` (message 81 byte 5: bits 0-3 units, bit 4 velocity
// format, bits 5-6 position format). Lat/lon in 1e-7 degree, heights, ECEF and UTM in whole
// metres (or feet), all truncated toward zero; speeds and headings rounded to their tenths and
// hundredths; the heading magnetic when `magnetic` is set.
Frame encode_msg81(const NavSolution& nav, std::uint8_t output_format, bool magnetic);
// The most a velocity field of message 81 carries: 32767 tenths of the 81's unit, for the speed
// and for each of north and east. A faster velocity is sent as this much (north and east with
// their signs).
inline constexpr double kMaxVelocityUnits = 3276.7;
// Whether `speed_mps` at `heading_deg` (true) fits the velocity fields of `output_format`.
bool velocity_fits(double speed_mps, double heading_deg, std::uint8_t output_format);
// "km/h", "mph", "knots", "m/s", "ft/s" for the 81's velocity units 0..4.
std::string velocity_unit_name(std::uint8_t output_format);
// UTC, or local time (UTC + local_offset quarter hours) when the setup asks for it.
Frame encode_msg82(const NavSolution& nav, const SetupRecord& in_use, bool time_from_receiver);
Frame encode_msg83(const Tracking& tracking);
Frame encode_msg84(const Health& health);
Frame encode_msg85(std::uint8_t sub_type, const SetupRecord& record);
// The almanac frame as stored, with byte 5 forced to 0x00 and the checksum set again.
Frame encode_msg86(std::span<const std::uint8_t, 1032> almanac_frame);
// 24 24 00 04 01 ss cs 0A: the receiver restarted or a setup record `sub_type` changed.
Frame encode_announcement(std::uint8_t sub_type);

}  // namespace qx::rxsim
