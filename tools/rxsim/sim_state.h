// What the simulated receiver holds and reports: its setup records, navigation solution,
// tracking channels and health, in the units the output messages carry them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "gps_time.h"

namespace qx::rxsim {

inline constexpr int kChannelCount = 10;

// Bytes 6..21 of message 85 and of the setup command, field for field.
struct SetupRecord {
  std::array<std::uint8_t, 4> rates{1, 1, 1, 5};  // output interval of 81..84, s; 0 = off
  std::uint16_t pdop_cutoff = 1200;               // PDOP x 100
  std::uint8_t mask_angle = 10;                   // degrees
  std::uint8_t min_signal = 0;
  std::uint8_t velocity_averaging = 0;            // seconds, 0 = off
  std::int8_t local_offset = 0;                   // quarter hours
  std::uint8_t position_format = 0;               // 0 lat/lon m, 1 lat/lon ft, 2 ECEF, 3 UTM
  std::uint8_t map_datum = 0;                     // 0..7
  std::uint8_t velocity_format = 0;               // 0 speed/heading, 1 north/east/down
  std::uint8_t velocity_units = 0;                // 0 km/h, 1 mph, 2 knots, 3 m/s, 4 ft/s
  std::uint8_t nav_mode = 0;                      // 0 auto 2D/3D, 1 2D, 2 3D
  std::uint8_t flags = 0x04;  // bit 0 magnetic, 1 local time, 2 dead reckoning, 3 force altitude,
                              // 4 heading filter

  bool magnetic_heading() const { return (flags & 0x01) != 0; }
  bool local_time() const { return (flags & 0x02) != 0; }
  bool dead_reckoning() const { return (flags & 0x04) != 0; }
  bool force_altitude() const { return (flags & 0x08) != 0; }
  // Bits 0-6 of message 81 byte 5: units, velocity format, position format.
  std::uint8_t output_format() const {
    return static_cast<std::uint8_t>((velocity_units & 0x0F) | ((velocity_format & 1) << 4) |
                                     ((position_format & 3) << 5));
  }
  bool operator==(const SetupRecord&) const = default;
};

inline constexpr std::size_t kSetupRecordSize = 16;
void write_setup_record(const SetupRecord& record, std::span<std::uint8_t, kSetupRecordSize> out);
SetupRecord read_setup_record(std::span<const std::uint8_t, kSetupRecordSize> in);
// A record a receiver accepts: formats, units, datum, mode and offset within their codes.
bool setup_record_valid(const SetupRecord& record);
// Whether an `output_format` byte (message 81 byte 5, or a request's sub-type) names a format.
bool output_format_valid(std::uint8_t output_format);

struct NavSolution {
  std::int64_t utc_ms = 0;
  GpsTime gps;
  double latitude_deg = 0.0, longitude_deg = 0.0, altitude_m = 0.0;  // WGS-84
  double speed_mps = 0.0;
  double heading_deg = 0.0;  // true, 0 <= h < 360
  double declination_deg = 0.0;  // magnetic = true - declination (east positive)
  bool fix_2d = false;
  bool dr_fix = false;
  bool fix_older_5s = true, fix_older_20s = true;
  double pdop = 0.0, hdop = 0.0, vdop = 0.0;
  std::uint16_t error_estimate = 0;  // metres
  std::uint8_t fix_sat_count = 0;
  std::array<std::uint8_t, kChannelCount> fix_sat_prn{};
};

// Channel state codes: bit 7 = ephemeris collected; 0 idle, 1 search, 2 bit sync, 3 tracking.
inline constexpr std::uint8_t kChannelIdle = 0x00;
inline constexpr std::uint8_t kChannelSearch = 0x01;
inline constexpr std::uint8_t kChannelBitSync = 0x02;
inline constexpr std::uint8_t kChannelTrack = 0x03;
inline constexpr std::uint8_t kChannelEphemeris = 0x80;

struct ChannelState {
  std::uint8_t state = kChannelIdle;
  std::uint8_t prn = 0;
  std::uint8_t signal = 0;
  std::uint8_t elevation = 0;  // degrees
  std::uint8_t azimuth = 0;    // units of 1.4 degree
  std::uint8_t accuracy = 0;
};

struct Tracking {
  std::uint32_t almanac_flags = 0;  // PRN 1 in bit 31 .. PRN 32 in bit 0 (bytes 6..9)
  std::uint8_t sats_above_mask = 0;
  std::uint8_t sats_tracked = 0;
  std::array<ChannelState, kChannelCount> channel{};
};

enum ReceiverMode : std::uint8_t {
  kModeSkySearch = 0, kModeSearching = 1, kModeEphemeris = 2, kMode2d = 3, kMode3d = 4,
  kMode2dDr = 5, kMode3dDr = 6, kModeFewSats = 7, kModeBlocked = 8,
};

struct Health {
  std::uint8_t sw_version_major = 2, sw_version_minor = 4;
  std::uint16_t almanac_age = 0;  // weeks since the almanac's time of applicability
  std::uint8_t receiver_mode = kModeSkySearch;
  bool no_first_fix = true;
  bool nvram_setups = true;  // the record in use: true = NVRAM (after power-up or a restart)
  std::int16_t tcxo_offset = 0;
};

}  // namespace qx::rxsim
