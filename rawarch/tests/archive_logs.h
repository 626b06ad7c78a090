// Raw logs for rawarch's tests: epochs (81, 82, 83) from a few fields, as whole frames with their
// checksums, and the bytes a damaged line adds; written into a scratch folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_frames.h"

namespace qx::rawarch::test {

using Bytes = qx::test::Bytes;

// Type 81 byte 6: the fix kinds as the receiver flags them.
inline constexpr std::uint8_t kThreeD = 0x00;
inline constexpr std::uint8_t kTwoD = 0x10;
inline constexpr std::uint8_t kDeadReckoned = 0x04;
inline constexpr std::uint8_t kNoFix = 0x02;  // the fix is more than 20 s old

// One epoch, `second` seconds after 2026-03-01 00:00:00 UTC (the start of a GPS week).
struct LogEpoch {
  int second = 0;
  std::uint8_t flags = kThreeD;
  double latitude = 37.752, longitude = -122.5;
  std::int32_t height = 10;  // metres above the ellipsoid
  std::uint8_t sats = 6;
  std::uint8_t tracked = 7;
  std::uint16_t pdop = 210, hdop = 120, vdop = 170, err = 15;
  std::int16_t speed = 123;     // 0.1 km/h
  std::uint16_t heading = 9000;  // 0.01 degree, true
};

inline Bytes fix_frame(const LogEpoch& e) {
  Bytes body(43, 0);  // bytes 5 .. 47
  body[0] = 0x00;     // latitude/longitude in metres, speed and heading in km/h
  body[1] = e.flags;
  qx::test::put_be32(body, 2, static_cast<std::uint32_t>(e.second * 1000));
  qx::test::put_be32(body, 6, static_cast<std::uint32_t>(std::lround(e.latitude * 1e7)));
  qx::test::put_be32(body, 10, static_cast<std::uint32_t>(std::lround(e.longitude * 1e7)));
  qx::test::put_be32(body, 14, static_cast<std::uint32_t>(e.height));
  qx::test::put_be16(body, 18, static_cast<std::uint16_t>(e.speed));
  qx::test::put_be16(body, 20, e.heading);
  qx::test::put_be16(body, 24, e.pdop);
  qx::test::put_be16(body, 26, e.hdop);
  qx::test::put_be16(body, 28, e.vdop);
  qx::test::put_be16(body, 30, e.err);
  body[32] = e.sats;
  for (std::uint8_t i = 0; i < e.sats && i < 10; ++i)
    body[33 + i] = static_cast<std::uint8_t>(i + 1);
  return qx::test::frame_with_body(0x81, body);
}

inline Bytes time_frame(int second) {
  const int day = 1 + second / 86400, rest = second % 86400;
  return qx::test::frame_with_body(
      0x82,
      {1, 0x07, 0xEA, 3, static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(rest / 3600),
       static_cast<std::uint8_t>(rest / 60 % 60), static_cast<std::uint8_t>(rest % 60), 0});
}

inline Bytes track_frame(std::uint8_t tracked) {
  Bytes body(67, 0);
  body[6] = tracked;  // byte 11
  return qx::test::frame_with_body(0x83, body);
}

inline Bytes epoch_frames(const LogEpoch& e) {
  return qx::test::concat({fix_frame(e), time_frame(e.second), track_frame(e.tracked)});
}

// Epochs at the given seconds, each with the defaults but its time.
inline Bytes epochs_at(const std::vector<int>& seconds) {
  Bytes log;
  for (const int s : seconds) {
    const Bytes frames = epoch_frames(LogEpoch{.second = s});
    log.insert(log.end(), frames.begin(), frames.end());
  }
  return log;
}

inline std::vector<int> seconds_from(int first, int count) {
  std::vector<int> seconds;
  for (int i = 0; i < count; ++i) seconds.push_back(first + i);
  return seconds;
}

inline Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qx::rawarch::test
