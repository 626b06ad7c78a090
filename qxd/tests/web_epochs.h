// Epochs for the web view's tests, filled in directly: a 3D fix at 22.9068 S 43.1729 W, 11 m,
// 12.3 km/h heading 359.90, UTC 2026-03-01, two channels tracked of which one is in the fix.
#pragma once

#include <cstdint>

#include "receiver_epoch.h"

namespace qx::qxd::test {

inline Epoch fix_epoch(int second_of_day, std::int32_t lat_e7 = -229068000,
                       std::int32_t lon_e7 = -431729000) {
  Epoch e;
  e.output_format = 0;  // latitude/longitude, metres, speed and heading in km/h
  e.tow = second_of_day * 1000;
  e.pos_a = lat_e7;
  e.pos_b = lon_e7;
  e.pos_c = 11;
  e.vel_a = 123;
  e.vel_b = static_cast<std::int16_t>(35990);
  e.pdop = 1.5f;
  e.hdop = 1.2f;
  e.vdop = 0.9f;
  e.err = 25;
  e.fix_sats = 4;
  e.fix_prn = {5, 12, 17, 30};
  e.time_kind = 1;
  e.year = 2026;
  e.month = 3;
  e.day = 1;
  e.hour = static_cast<std::uint8_t>(second_of_day / 3600);
  e.minute = static_cast<std::uint8_t>(second_of_day / 60 % 60);
  e.second = static_cast<std::uint8_t>(second_of_day % 60);
  e.tracked = 2;
  e.above_mask = 6;
  e.channel[0] = EpochChannel{0x83, 17, 120, 45, 255, 2};
  e.channel[1] = EpochChannel{0x01, 22, 0, 0, 0, 0};  // still searching: not tracked
  e.channel[2] = EpochChannel{0x03, 9, 90, 10, 1, 5};  // tracked, not in the fix
  e.mode_seen = true;
  e.receiver_mode = 4;
  e.sw_major = 1;
  e.sw_minor = 3;
  return e;
}

// The same receiver without a fix: the 81's older-than-20-s flag, no 84 yet.
inline Epoch no_fix_epoch(int second_of_day) {
  Epoch e = fix_epoch(second_of_day);
  e.mode_seen = false;
  e.fix_flags = kFixOlder5s | kFixOlder20s;
  e.fix_sats = 0;
  return e;
}

}  // namespace qx::qxd::test
