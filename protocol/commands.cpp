/*
 * Builds the host's binary command frames, types 0x01 to 0x07, and converts doubles into the
 * integers those frames carry. A builder gets a frame of the right size from start_frame, with its
 * header and closing line feed in place, then writes its fields at fixed offsets, wide ones high
 * byte first. Builders take values already in wire form and check no ranges, so the conversions
 * here come first. They also leave the checksum unset: store_checksum has to run last, after the
 * final change to a frame's bytes.
 */
#include "commands.h"

#include <cmath>
#include <limits>

#include "frame.h"

namespace qx {

namespace {

// Whole frame sizes in bytes, indexed by type - 1. A builder's offsets must stay below total - 2,
// since the last two bytes are the checksum and the line feed: for type 0x01 (24 bytes) fields end
// at byte 21.
constexpr std::size_t kCommandTotals[] = {24, 10, 20, 16, 10, 8, 8};  // types 0x01..0x07

// Bytes 0-4 and the final line feed of a command of `type`; everything else 0.
CommandFrame start_frame(std::uint8_t type) {
  // `type` must be 0x01 to 0x07. Another type has a total of 0, and both subtractions from it
  // below would wrap.
  const std::size_t total = host_command_total(type);
  CommandFrame frame;
  frame.size = total;
  const std::size_t length = total - kFrameOverhead;
  frame.bytes[0] = kSync;
  frame.bytes[1] = kSync;
  frame.bytes[2] = static_cast<std::uint8_t>(length >> 8);
  frame.bytes[3] = static_cast<std::uint8_t>(length & 0xFF);
  frame.bytes[4] = type;
  frame.bytes[total - 1] = kLineFeed;
  return frame;
}

void put_be16(CommandFrame& frame, std::size_t offset, std::uint16_t value) {
  frame.bytes[offset] = static_cast<std::uint8_t>(value >> 8);
  frame.bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// High half first, so 0x01020304 is stored as 01 02 03 04. Signed callers cast to unsigned, which
// keeps the two's complement bits: -1 goes out as FF FF FF FF.
void put_be32(CommandFrame& frame, std::size_t offset, std::uint32_t value) {
  put_be16(frame, offset, static_cast<std::uint16_t>(value >> 16));
  put_be16(frame, offset + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

// Truncates toward zero into T, saturating at T's range; NaN gives 0. The bounds are exact
// doubles for every type up to 32 bits.
template <typename T>
T saturate_truncate(double value) {
  static_assert(sizeof(T) <= 4);
  if (std::isnan(value)) return 0;
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  // Casting an out-of-range double to an integer is undefined, so both ends are cut off first. The
  // bounds lie one past the range because truncation still brings the values between back in: for
  // uint8_t 255.9 gives 255 by the cast, while 256.0 saturates.
  if (value >= kMax + 1.0) return std::numeric_limits<T>::max();
  if (value <= kMin - 1.0) return std::numeric_limits<T>::min();
  return static_cast<T>(value);  // |truncated value| fits: defined
}

// Moves the value half a unit away from zero and truncates: 2.5 gives 3, -2.5 gives -3, -0.4 gives
// 0.
template <typename T>
T saturate_round_half_away(double value) {
  if (std::isnan(value)) return 0;
  return saturate_truncate<T>(value >= 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5));
}

}  // namespace

// Gives 0 for an unknown type, before the table is indexed.
std::size_t host_command_total(std::uint8_t type) {
  return type >= 0x01 && type <= 0x07 ? kCommandTotals[type - 1] : 0;
}

std::int32_t round_half_away_s32(double value) { return saturate_round_half_away<std::int32_t>(value); }
std::int16_t round_half_away_s16(double value) { return saturate_round_half_away<std::int16_t>(value); }
std::int32_t truncate_s32(double value) { return saturate_truncate<std::int32_t>(value); }
std::uint32_t truncate_u32(double value) { return saturate_truncate<std::uint32_t>(value); }
std::int16_t truncate_s16(double value) { return saturate_truncate<std::int16_t>(value); }
std::uint16_t truncate_u16(double value) { return saturate_truncate<std::uint16_t>(value); }
std::int8_t truncate_s8(double value) { return saturate_truncate<std::int8_t>(value); }
std::uint8_t truncate_u8(double value) { return saturate_truncate<std::uint8_t>(value); }

// The unit is 1e-7 degree, so 180 becomes 1800000000 and anything beyond about 214.7 degrees
// saturates. Dividing by 0.0000001 can differ in the last bit from multiplying by 10000000, and
// truncation can turn that into a whole unit, so the two forms are not interchangeable.
std::int32_t degrees_to_wire_truncated(double degrees) { return truncate_s32(degrees / 0.0000001); }
std::int32_t degrees_to_wire_rounded(double degrees) { return round_half_away_s32(degrees * 10000000.0); }

// The fraction is dropped before scaling: 2.75 gives 200, not 275. From 656 up the result
// saturates at 65535, and negative values give 0.
std::uint16_t pdop_cutoff_wire(double pdop) {
  if (std::isnan(pdop)) return 0;
  return truncate_u16(std::trunc(pdop) * 100.0);
}

std::uint8_t setup_flags_byte(std::uint16_t magnetic_heading, std::uint16_t local_time,
                              std::uint16_t dead_reckoning, std::uint16_t force_altitude,
                              std::uint16_t heading_filter) {
  // Each argument must be 0 or 1, as nothing masks them: a 2 in magnetic_heading would set
  // local_time's bit. Arguments 1, 0, 1, 0, 1 give 0x15.
  const unsigned flags = magnetic_heading | (local_time << 1U) | (dead_reckoning << 2U) |
                         (force_altitude << 3U) | (heading_filter << 4U);
  return static_cast<std::uint8_t>(flags & 0xFFU);
}

// Only a capital 'S' gives 0xFF; 's' gives 0x00, unlike the altitude letter below, which is taken
// in either case.
std::uint8_t hemisphere_byte(char hemisphere) { return hemisphere == 'S' ? 0xFF : 0x00; }

std::uint8_t altitude_unit_from_letter(char letter) {
  return (letter == 'F' || letter == 'f') ? 1 : 0;
}

CommandFrame setup_command(const SetupCommandFields& f) {
  CommandFrame frame = start_frame(0x01);
  frame.bytes[5] = f.setup_store;
  frame.bytes[6] = f.rate_81;
  frame.bytes[7] = f.rate_82;
  frame.bytes[8] = f.rate_83;
  frame.bytes[9] = f.rate_84;
  put_be16(frame, 10, f.pdop_cutoff);
  frame.bytes[12] = f.mask_angle;
  frame.bytes[13] = f.min_signal;
  frame.bytes[14] = f.velocity_averaging;
  // A negative offset travels as two's complement: -5 becomes 0xFB.
  frame.bytes[15] = static_cast<std::uint8_t>(f.local_offset);
  frame.bytes[16] = f.position_format;
  frame.bytes[17] = f.map_datum;
  frame.bytes[18] = f.velocity_format;
  frame.bytes[19] = f.velocity_units;
  frame.bytes[20] = f.nav_mode;
  frame.bytes[21] = f.flags;
  return frame;
}

CommandFrame message_request(std::uint8_t requested_type, std::uint8_t sub_type) {
  CommandFrame frame = start_frame(0x02);
  // Byte 5 is skipped and stays 0.
  frame.bytes[6] = requested_type;
  frame.bytes[7] = sub_type;
  return frame;
}

CommandFrame position_init_geodetic(std::uint8_t format, std::int32_t latitude,
                                    std::int32_t longitude, std::int32_t altitude) {
  CommandFrame frame = start_frame(0x03);
  frame.bytes[5] = format;
  put_be32(frame, 6, static_cast<std::uint32_t>(latitude));
  put_be32(frame, 10, static_cast<std::uint32_t>(longitude));
  put_be32(frame, 14, static_cast<std::uint32_t>(altitude));
  return frame;
}

CommandFrame position_init_ecef(std::int32_t x, std::int32_t y, std::int32_t z) {
  return position_init_geodetic(2, x, y, z);  // the same layout, format 2
}

CommandFrame position_init_utm(std::uint32_t northing, std::uint32_t easting,
                               std::int16_t altitude, std::uint8_t zone,
                               std::uint8_t hemisphere) {
  CommandFrame frame = start_frame(0x03);
  frame.bytes[5] = 3;
  put_be32(frame, 6, northing);
  put_be32(frame, 10, easting);
  // Altitude has only 16 bits here, against 32 in the other formats, which leaves bytes 16 and 17
  // for zone and hemisphere within the same 20-byte frame.
  put_be16(frame, 14, static_cast<std::uint16_t>(altitude));
  frame.bytes[16] = zone;
  frame.bytes[17] = hemisphere;
  return frame;
}

CommandFrame time_init(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                       std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
  CommandFrame frame = start_frame(0x04);
  // Bytes 5 and 13 are not written and stay 0; the year starts at the even offset 6.
  put_be16(frame, 6, year);
  frame.bytes[8] = month;
  frame.bytes[9] = day;
  frame.bytes[10] = hour;
  frame.bytes[11] = minute;
  frame.bytes[12] = second;
  return frame;
}

CommandFrame altitude_command(std::uint8_t unit, std::int16_t altitude) {
  CommandFrame frame = start_frame(0x05);
  frame.bytes[5] = unit;
  put_be16(frame, 6, static_cast<std::uint16_t>(altitude));
  return frame;
}

CommandFrame restart_command(std::uint8_t memory) {
  CommandFrame frame = start_frame(0x06);
  frame.bytes[5] = memory;
  return frame;
}

CommandFrame port2_baud_command(std::uint8_t baud_code) {
  CommandFrame frame = start_frame(0x07);
  frame.bytes[5] = baud_code;
  return frame;
}

void store_checksum(CommandFrame& frame) {
  // Also keeps size - 2 from wrapping on an empty frame.
  if (frame.size < kFrameOverhead + 2) return;  // not a frame: nothing to checksum
  // size - 2 is the byte just before the line feed, index 8 in a 10-byte frame.
  append_checksum(frame.span(), frame.size - 2);
}

}  // namespace qx
