// One epoch of a raw log or a live line: the latest fix (type 81) and time (type 82) closed by a
// tracking message (type 83), with the latest receiver mode (84) and setup records (85) seen so
// far. rawconv's tables, the NMEA and GPX exports, the live bridge and the plots all read it.
//
// An 83 that follows at least one 81 and one 82 since the epoch before completes an epoch from
// the latest of each; an 83 without both only clears them (a lone 81 or 82 is dropped with it).
// The 84 and 85 values are kept across epochs: they describe the receiver, not one fix. Frames of
// these types whose length is not their type's are ignored, so no field is ever taken from bytes
// the frame does not hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

struct EpochChannel {
  std::uint16_t state = 0;  // the channel's state code; 0 idle
  std::uint16_t prn = 0;
  std::uint16_t signal = 0;     // signal level, the receiver's own unit
  std::uint16_t elevation = 0;  // degrees
  std::uint16_t azimuth = 0;    // wire units of 1.4 degree (0..255, so 0..357 degrees)
  std::uint16_t accuracy = 0;
};

// The part of a type 85 setup record the exports need.
struct EpochSetup {
  std::int8_t local_offset = 0;  // quarters of an hour, local time = UTC + offset
  std::uint8_t nav_mode = 0;     // 0 automatic 2D/3D, 1 2D, 2 3D
  bool magnetic_heading = false;
  bool local_time = false;
  // Output intervals of types 81, 82, 83 and 84, seconds; 0: not output.
  std::array<std::uint8_t, 4> rates{};
};

struct Epoch {
  static constexpr std::size_t kFixPrns = 10;
  static constexpr std::size_t kChannels = 10;

  std::uint16_t have = 0;  // bit 0 a fix since the last epoch, bit 1 a time

  // Type 81.
  std::uint8_t output_format = 0;    // byte 5 whole: units 0-3, velocity format 4, position 5-6
  std::uint8_t position_format = 0;  // byte 5 & 0x60
  std::uint8_t velocity_format = 0;  // byte 5 & 0x10
  std::uint8_t fix_flags = 0;        // byte 6: the kFix... bits below
  std::uint8_t dr = 0;               // byte 6 bit 2
  std::uint8_t new_fix = 0;          // 1 when tow differs from the 81 before
  std::int32_t tow = 0;              // milliseconds
  std::int32_t previous_tow = 0;
  std::int32_t pos_a = 0;
  std::int32_t pos_b = 0;
  std::int32_t pos_c = 0;  // UTM: the altitude (bytes 19-20) widened; otherwise bytes 19-22
  std::uint8_t utm_zone = 0;   // UTM only: byte 21
  std::uint8_t utm_south = 0;  // UTM only: byte 22, 0 north
  std::int16_t vel_a = 0;
  std::int16_t vel_b = 0;  // read unsigned for the heading
  std::int16_t vel_c = 0;
  float pdop = 0;  // wire value x 0.01
  float hdop = 0;
  float vdop = 0;
  std::uint16_t err = 0;
  std::uint16_t fix_sats = 0;
  std::array<std::uint8_t, kFixPrns> fix_prn{};

  // Type 82.
  std::int32_t tod = 0;  // seconds of the day: (hour x 60 + minute) x 60 + second
  std::uint8_t time_kind = 0;  // 1 UTC, 2 local time
  std::uint16_t year = 0;      // 0: no date known
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;

  // Type 83, taken when it completes the epoch.
  std::uint16_t tracked = 0;
  std::uint16_t above_mask = 0;
  std::array<EpochChannel, kChannels> channel{};

  // Type 84: the latest receiver mode and status byte, once one was seen.
  bool mode_seen = false;
  std::uint8_t receiver_mode = 0;  // 0..8 as on the main screen's MODE field
  std::uint8_t health_flags = 0;   // byte 11; bit 3 nvram_setups
  std::uint8_t sw_major = 0;       // the receiver's software version, bytes 6 and 7
  std::uint8_t sw_minor = 0;

  // Type 85: the latest record of each sub-type, once seen.
  std::array<EpochSetup, 2> setups{};
  std::array<bool, 2> setup_seen{};
  std::uint8_t latest_setup = 0;  // sub-type of the latest 85
};

// Position formats (type 81 byte 5 bits 5-6), the north/east/down velocity bit and the bit that
// marks position and velocity as not to be shown.
inline constexpr std::uint8_t kPositionLatLonFeet = 0x20;
inline constexpr std::uint8_t kPositionEcef = 0x40;
inline constexpr std::uint8_t kPositionUtm = 0x60;
inline constexpr std::uint8_t kVelocityNed = 0x10;
inline constexpr std::uint8_t kOutputNotValid = 0x80;

// Type 81 byte 6.
inline constexpr std::uint8_t kFixOlder5s = 0x01;
inline constexpr std::uint8_t kFixOlder20s = 0x02;
inline constexpr std::uint8_t kFixDeadReckoning = 0x04;
inline constexpr std::uint8_t kFixRtcm = 0x08;
inline constexpr std::uint8_t kFix2d = 0x10;

// Applies one valid frame (checksum and line feed checked) to the epoch. Returns true when the
// frame completes an epoch.
bool add_to_epoch(Epoch& epoch, std::span<const std::uint8_t> frame);

// The setup record that describes the epoch: the one in use (by the latest 84's nvram_setups)
// when it was seen, else the latest 85; null before any 85.
const EpochSetup* epoch_setup(const Epoch& epoch);

enum class FixKind : std::uint8_t { none, fix_2d, fix_3d, dead_reckoning };

struct EpochFix {
  FixKind kind = FixKind::none;
  int dimensions = 0;         // 2 or 3 with a fix (dead reckoning too), 0 without
  bool differential = false;  // RTCM corrections in use (81 byte 6 bit 3), with a fix only
};

// The fix kind, from the epoch's own 81 alone (the 84's mode, which comes every few seconds and
// lags the fixes, does not decide): no fix when the fix is more than 5 s old (byte 6 bit 0 or
// bit 1); else dead reckoning when bit 2 is set; else no fix when byte 37 (satellites in the
// fix) is 0 or above 10; else 2D when bit 4 is set, otherwise 3D. Bit 4 gives dead reckoning its
// dimensions too; bit 3 marks a fix (dead reckoning included) as differential.
EpochFix epoch_fix(const Epoch& epoch);

}  // namespace qx
