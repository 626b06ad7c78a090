// The seven host commands. Encoders take values already narrowed to their wire widths and build
// the whole frame with a zero checksum; send_command (port_io.h) stores the checksum and writes
// the frame.
// The value rules of the two programs (cdu rounds, datadisp truncates) are separate helpers so
// that each dialog chooses its own; every conversion from double saturates at the target range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

struct CommandFrame {
  std::array<std::uint8_t, 24> bytes{};  // the longest command is 24 bytes
  std::size_t size = 0;
  std::span<std::uint8_t> span() { return {bytes.data(), size}; }
  std::span<const std::uint8_t> span() const { return {bytes.data(), size}; }
};

// Bytes 5..21 of SetupCommand, in wire form.
struct SetupCommandFields {
  std::uint8_t setup_store = 0;  // 0 = NVRAM as well, 1 = RAM only
  std::uint8_t rate_81 = 0, rate_82 = 0, rate_83 = 0, rate_84 = 0;
  std::uint16_t pdop_cutoff = 0;  // PDOP x 100
  std::uint8_t mask_angle = 0, min_signal = 0, velocity_averaging = 0;
  std::int8_t local_offset = 0;  // quarter hours
  std::uint8_t position_format = 0, map_datum = 0, velocity_format = 0, velocity_units = 0;
  std::uint8_t nav_mode = 0;
  std::uint8_t flags = 0;  // bit 0 magnetic, 1 local time, 2 dead reckoning, 3 force alt, 4 filter
};

// The total length of host command `type` (0x01..0x07: 24, 10, 20, 16, 10, 8, 8 bytes); 0 for a
// type that is no host command.
std::size_t host_command_total(std::uint8_t type);

CommandFrame setup_command(const SetupCommandFields& fields);
CommandFrame message_request(std::uint8_t requested_type, std::uint8_t sub_type);
// Formats 0 and 1: latitude and longitude in 1e-7 degree, altitude in metres or feet.
CommandFrame position_init_geodetic(std::uint8_t format, std::int32_t latitude,
                                    std::int32_t longitude, std::int32_t altitude);
CommandFrame position_init_ecef(std::int32_t x, std::int32_t y, std::int32_t z);
// hemisphere_byte: 0x00 north, 0xFF south.
CommandFrame position_init_utm(std::uint32_t northing, std::uint32_t easting,
                               std::int16_t altitude, std::uint8_t zone,
                               std::uint8_t hemisphere_byte);
CommandFrame time_init(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                       std::uint8_t hour, std::uint8_t minute, std::uint8_t second);
CommandFrame altitude_command(std::uint8_t unit, std::int16_t altitude);
CommandFrame restart_command(std::uint8_t memory);
CommandFrame port2_baud_command(std::uint8_t baud_code);

// Stores the checksum (append_checksum with N = total - 2) without sending.
void store_checksum(CommandFrame& frame);

// cdu's rules: half away from zero (latitude/longitude x 1e7, altitudes, ECEF), saturating:
// v >= 0 gives trunc(v + 0.5), v < 0 trunc(v - 0.5) (100.5 -> 101, -0.5 -> -1, 0.49 -> 0).
std::int32_t round_half_away_s32(double value);
std::int16_t round_half_away_s16(double value);
// Truncation toward zero, saturating at the target range (NaN gives 0).
std::int32_t truncate_s32(double value);
std::uint32_t truncate_u32(double value);
std::int16_t truncate_s16(double value);
std::uint16_t truncate_u16(double value);
std::int8_t truncate_s8(double value);
std::uint8_t truncate_u8(double value);
// datadisp's rule for latitude/longitude: degrees / 0.0000001, truncated toward zero, saturating.
std::int32_t degrees_to_wire_truncated(double degrees);
// cdu's rule: degrees x 10 000 000, rounded half away from zero, saturating.
std::int32_t degrees_to_wire_rounded(double degrees);

// cdu's PDOP cutoff: the whole number typed (truncated) x 100, saturating at 16 bits.
std::uint16_t pdop_cutoff_wire(double pdop);
// The flags byte of SetupCommand: magnetic_heading | local_time << 1 | dead_reckoning << 2 |
// force_altitude << 3 | heading_filter << 4, low byte. datadisp never sets the heading filter.
std::uint8_t setup_flags_byte(std::uint16_t magnetic_heading, std::uint16_t local_time,
                              std::uint16_t dead_reckoning, std::uint16_t force_altitude,
                              std::uint16_t heading_filter = 0);
// datadisp's hemisphere byte of the UTM PositionInit: 0xFF for 'S', 0x00 for 'N' and anything else.
std::uint8_t hemisphere_byte(char hemisphere);
// datadisp's AltitudeCommand unit: 1 for 'F' or 'f', 0 (metres) for 'M', 'm' and anything else.
std::uint8_t altitude_unit_from_letter(char letter);

}  // namespace qx
