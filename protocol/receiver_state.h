// The receiver's latest output messages, decoded: one record per message type (81 position fix,
// 82 time and date, 83 tracking by channel, 84 health, 85 the two setup records), one updated
// flag per message, and the redraw trigger that paces the screens at the most frequent message.
//
// Every field holds the value of the most recent message of its type; fields of other types keep
// theirs. All fields are zero at start (the almanac text is empty until a type 83 arrives).
// Values are stored as received unless the comment gives a scale; flags are 0 or 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qx {

// Type 81: position, velocity, dilution of precision and fix state.
struct PositionFix {
  // bits 0-3 velocity units (0 km/h, 1 mph, 2 knots, 3 m/s, 4 ft/s); bit 4 velocity format
  // (0 speed and heading, 1 north/east/down); bits 5-6 position format (0 lat/lon + metres,
  // 1 lat/lon + feet, 2 ECEF, 3 UTM).
  std::uint16_t output_format = 0;
  std::uint16_t fix_older_5s = 0;
  std::uint16_t fix_older_20s = 0;
  std::uint16_t dr_fix = 0;
  std::uint16_t rtcm_fix = 0;
  std::uint16_t fix_2d = 0;  // 1 two-dimensional, 0 three-dimensional
  double fix_tow = 0.0;      // GPS time of week of the fix, seconds (wire: milliseconds)
  // By position format: 0/1 latitude, longitude (1e-7 degree, negative south/west), altitude
  // (metres/feet); 2 ECEF X, Y, Z (metres); 3 UTM northing, easting (metres), c not meaningful.
  std::int32_t position_a = 0;
  std::int32_t position_b = 0;
  std::int32_t position_c = 0;
  // UTM format only: the bytes of position_c read as altitude (metres), zone and hemisphere.
  std::int16_t utm_altitude = 0;
  std::uint16_t utm_zone = 0;
  std::uint16_t utm_south = 0;  // 0 northern hemisphere, otherwise southern
  // Speed and heading: a = speed in tenths of the unit, b = heading in hundredths of a degree
  // (both unsigned). North/east/down: a, b, c signed components. The raw 16 bits are kept;
  // velocity_signed() reads them as signed.
  std::uint16_t velocity_a = 0;
  std::uint16_t velocity_b = 0;
  std::int16_t velocity_c = 0;  // down component; unused in speed-and-heading format
  float pdop = 0.0f;            // wire value x 0.01
  float hdop = 0.0f;
  float vdop = 0.0f;
  std::uint16_t error_estimate = 0;  // metres
  std::uint16_t fix_sat_count = 0;   // the first fix_sat_count PRNs are meaningful
  std::array<std::uint8_t, 10> fix_sat_prn{};
};

// A raw 16-bit velocity component read as two's complement.
inline std::int16_t velocity_signed(std::uint16_t raw) { return static_cast<std::int16_t>(raw); }

// Type 82.
struct TimeDate {
  std::uint16_t time_kind = 0;  // 1 UTC, 2 local time; other values are not shown
  std::uint16_t year = 0;       // full year; 0 = no date known
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t time_from_receiver = 0;  // 0 from the satellites, 1 from the receiver's clock
  std::uint16_t correction_old = 0;      // 1 the time correction is over a minute old
  std::uint16_t no_utc_correction = 0;   // 1 no UTC correction available
};

// One channel of type 83.
struct ChannelStatus {
  std::uint16_t channel_state = 0;
  std::uint16_t prn = 0;
  std::uint16_t signal = 0;
  std::uint16_t elevation = 0;  // degrees
  float azimuth = 0.0f;         // degrees (wire byte x 1.4, so 0 .. 357)
  std::uint16_t accuracy = 0;
};

inline constexpr int kChannelCount = 10;
inline constexpr int kPrnCount = 32;

// Type 83.
struct TrackingStatus {
  std::array<std::uint16_t, kPrnCount> almanac_flag{};  // [prn - 1], 0 or 1
  std::string almanac_flag_text;  // 32 characters, ' ' or 'A' per PRN; empty before any type 83
  std::uint16_t sats_above_mask = 0;
  std::uint16_t sats_tracked = 0;
  std::array<ChannelStatus, kChannelCount> channel{};
};

// Type 84.
struct ReceiverHealth {
  std::uint8_t sw_version_major = 0;
  std::uint8_t sw_version_minor = 0;
  std::uint16_t almanac_age = 0;
  // 0 sky search, 1 searching, 2 collecting ephemeris, 3 2D, 4 3D, 5 2D dead reckoning,
  // 6 3D dead reckoning, 7 fewer than 3 satellites up, 8 satellites blocked.
  std::uint16_t receiver_mode = 0;
  std::uint16_t watchdog_fired = 0;
  std::uint16_t no_first_fix = 0;
  std::uint16_t rtcm_input = 0;
  std::uint16_t nvram_setups = 0;  // the setup in use: 0 RAM (setup_record[0]), 1 NVRAM ([1])
  std::uint16_t oscillator_off = 0;
  std::uint16_t ram_checksum_fail = 0;
  std::uint16_t nvram_checksum_fail = 0;
  std::int16_t tcxo_offset = 0;
};

// Type 85 bytes 6..21 (the same layout as bytes 6..21 of the setup command).
struct SetupRecord {
  std::uint16_t rate_81 = 0;  // output interval, seconds; 0 = not output
  std::uint16_t rate_82 = 0;
  std::uint16_t rate_83 = 0;
  std::uint16_t rate_84 = 0;
  float pdop_cutoff = 0.0f;  // wire value x 0.01
  std::uint16_t mask_angle = 0;  // degrees
  std::uint16_t min_signal = 0;
  std::uint16_t velocity_averaging = 0;  // seconds, 0 = off
  float local_offset = 0.0f;  // hours (wire: signed quarter hours)
  std::uint16_t position_format = 0;  // 0..3 as in type 81
  std::uint16_t map_datum = 0;        // 0..7
  std::uint16_t velocity_format = 0;  // 0 speed and heading, 1 north/east/down
  std::uint16_t velocity_units = 0;   // 0..4 as in type 81
  std::uint16_t nav_mode = 0;         // 0 automatic 2D/3D, 1 2D, 2 3D
  std::uint16_t magnetic_heading = 0;  // 0 true, 1 magnetic
  std::uint16_t local_time = 0;        // 0 UTC, 1 local time
  std::uint16_t dead_reckoning = 0;    // 1 allowed
  std::uint16_t force_altitude = 0;    // 1 2D fixes use the entered height
};

// The updated flags that can be the redraw trigger.
enum class MessageFlag : std::uint8_t { msg81, msg82, msg83, msg84 };

struct ReceiverState {
  PositionFix position_fix;
  TimeDate time_date;
  TrackingStatus tracking_status;
  ReceiverHealth receiver_health;
  std::array<SetupRecord, 2> setup_record{};  // by type 85 sub-type

  // Set to 1 when a message of the type has been decoded. Only the redraw trigger's flag is
  // cleared again (by the main loop, at each redraw); the others stay 1 once set.
  std::uint16_t msg81_updated = 0;
  std::uint16_t msg82_updated = 0;
  std::uint16_t msg83_updated = 0;
  std::uint16_t msg84_updated = 0;
  // Set when setup_record[sub-type] has been decoded; cleared by the setup copies screen.
  std::array<std::uint16_t, 2> setup_updated{};

  // Which updated flag paces the redraws; changes only when a type 85 record is decoded.
  MessageFlag redraw_trigger = MessageFlag::msg83;

  std::uint16_t& updated_flag(MessageFlag flag);
  std::uint16_t updated_flag(MessageFlag flag) const;
  // The flag redraw_trigger refers to.
  std::uint16_t& redraw_flag() { return updated_flag(redraw_trigger); }
  // True (and the flag cleared) when the redraw trigger's flag is set: one redraw is due.
  bool take_redraw();

  // The setup record the receiver uses: [1] when nvram_setups is 1, [0] otherwise.
  const SetupRecord& setup_in_use() const {
    return setup_record[receiver_health.nvram_setups != 0 ? 1 : 0];
  }
};

}  // namespace qx
