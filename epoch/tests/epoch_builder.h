// Epochs for the export tests, built field by field: a 3D fix at 22.9068 S 43.1729 W (southern
// and western), 11 m, 12.3 km/h heading 359.90, PDOP 1.5 HDOP 1.2 VDOP 0.9, four satellites in
// the fix; UTC 2026-03-01 12:34:56; receiver mode 4 (3D); an 85 with a local offset of -3 h,
// automatic 2D/3D, true heading; two channels tracking, one idle and one searching with no PRN.
#pragma once

#include <string>
#include <vector>

#include "receiver_epoch.h"

namespace qx::test {

inline Epoch base_epoch() {
  Epoch e;
  e.output_format = 0x00;  // latitude/longitude in metres, speed and heading, km/h
  e.position_format = 0x00;
  e.velocity_format = 0;
  e.tow = 45296000;
  e.pos_a = -229068000;
  e.pos_b = -431729000;
  e.pos_c = 11;
  e.vel_a = 123;
  e.vel_b = static_cast<std::int16_t>(35990);
  e.pdop = static_cast<float>(150 * 0.01);
  e.hdop = static_cast<float>(120 * 0.01);
  e.vdop = static_cast<float>(90 * 0.01);
  e.fix_sats = 4;
  e.fix_prn = {5, 12, 17, 30};
  e.time_kind = 1;
  e.year = 2026;
  e.month = 3;
  e.day = 1;
  e.hour = 12;
  e.minute = 34;
  e.second = 56;
  e.tod = (12 * 60 + 34) * 60 + 56;
  e.channel[0] = {0x83, 17, 120, 45, 255, 2};
  e.channel[1] = {0x83, 5, 90, 10, 1, 5};
  e.channel[2] = {0x00, 9, 0, 30, 100, 0};
  e.channel[3] = {0x01, 0, 0, 0, 0, 0};
  e.mode_seen = true;
  e.receiver_mode = 4;
  e.setups[0] = EpochSetup{-12, 0, false, false};
  e.setup_seen[0] = true;
  return e;
}

// "$" + body + "*hh" + CR LF, the checksum being the XOR of the body's characters.
inline std::string with_checksum(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  static constexpr char kHex[] = "0123456789ABCDEF";
  return "$" + body + "*" + kHex[sum >> 4] + kHex[sum & 0xF] + "\r\n";
}

inline std::string with_checksums(const std::vector<std::string>& bodies) {
  std::string text;
  for (const std::string& body : bodies) text += with_checksum(body);
  return text;
}

}  // namespace qx::test
