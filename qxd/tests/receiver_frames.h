// The receiver's side of the line for the daemon tests: whole frames of types 81-84 and 0x01, as
// the receiver sends them, for one second of a 3D fix at 22.9068 S 43.1729 W, 11 m, 12.3 km/h
// heading 359.90, PDOP 1.5 HDOP 1.2 VDOP 0.9, four satellites in the fix, UTC 2026-03-01 and a
// time of day of the caller's choosing; two channels tracking.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "frame.h"

namespace qx::qxd::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes frame_of(std::uint8_t type, std::size_t total) {
  Bytes f(total, 0);
  f[0] = '$';
  f[1] = '$';
  f[2] = static_cast<std::uint8_t>((total - 4) >> 8);
  f[3] = static_cast<std::uint8_t>((total - 4) & 0xFF);
  f[4] = type;
  f[total - 1] = 0x0A;
  return f;
}

inline void put_be(Bytes& f, std::size_t at, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    f[at++] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  }
}

// Writes `bytes` whole to `fd` (a pty master: the receiver talking), waiting while it is full.
inline void send_whole(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline Bytes sealed(Bytes f) {
  append_checksum(f, f.size() - 2);
  return f;
}

inline Bytes msg81(int second_of_day) {
  Bytes f = frame_of(0x81, 50);
  f[5] = 0x00;  // latitude/longitude in metres, speed and heading, km/h
  f[6] = 0x00;  // a current 3D fix
  put_be(f, 7, second_of_day * 1000LL, 4);  // a time of week on the first day of the week
  put_be(f, 11, -229068000, 4);
  put_be(f, 15, -431729000, 4);
  put_be(f, 19, 11, 4);
  put_be(f, 23, 123, 2);
  put_be(f, 25, 35990, 2);
  put_be(f, 29, 150, 2);
  put_be(f, 31, 120, 2);
  put_be(f, 33, 90, 2);
  put_be(f, 35, 25, 2);
  f[37] = 4;
  const std::uint8_t prns[] = {5, 12, 17, 30};
  for (std::size_t i = 0; i < 4; ++i) f[38 + i] = prns[i];
  return sealed(f);
}

// UTC on day `day` of March 2026.
inline Bytes msg82(int second_of_day, int day = 1) {
  Bytes f = frame_of(0x82, 16);
  f[5] = 1;  // UTC
  put_be(f, 6, 2026, 2);
  f[8] = 3;
  f[9] = static_cast<std::uint8_t>(day);
  f[10] = static_cast<std::uint8_t>(second_of_day / 3600);
  f[11] = static_cast<std::uint8_t>(second_of_day / 60 % 60);
  f[12] = static_cast<std::uint8_t>(second_of_day % 60);
  return sealed(f);
}

inline Bytes msg83() {
  Bytes f = frame_of(0x83, 74);
  f[10] = 6;
  f[11] = 2;
  const std::uint8_t channels[2][6] = {{0x83, 17, 120, 45, 255, 2}, {0x83, 5, 90, 10, 1, 5}};
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t b = 0; b < 6; ++b) f[12 + 6 * k + b] = channels[k][b];
  }
  return sealed(f);
}

inline Bytes msg84(std::uint8_t mode) {
  Bytes f = frame_of(0x84, 24);
  f[6] = 2;
  f[7] = 10;
  f[10] = mode;
  return sealed(f);
}

// The receiver's note that setup record `sub_type` changed.
inline Bytes announce(std::uint8_t sub_type) {
  Bytes f = frame_of(0x01, 8);
  f[5] = sub_type;
  return sealed(f);
}

// One second as the receiver sends it: 81, 82, 83, 84.
inline Bytes second_of(int second_of_day, int day = 1) {
  Bytes all;
  for (const Bytes& f : {msg81(second_of_day), msg82(second_of_day, day), msg83(), msg84(4)}) {
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

// "$" + body + "*hh" CR LF.
inline std::string sentence(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum ^= c;
  static constexpr char kHex[] = "0123456789ABCDEF";
  return "$" + body + "*" + kHex[sum >> 4] + kHex[sum & 0xF] + "\r\n";
}

}  // namespace qx::qxd::test
