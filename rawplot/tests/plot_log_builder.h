// Small raw logs for the plot tests: epochs (81, 82, 83, and an 84 when a mode is given) from a
// few fields, whole frames with their checksums, written to a file.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frame.h"
#include "test_frames.h"

namespace qx::rawplot::test {

using Bytes = std::vector<std::uint8_t>;
using qx::test::put_be16;
using qx::test::put_be32;

// A frame of `total` bytes: "$$", the length, the type, the body filled in by the caller (bytes
// 5 .. total - 3, cut or padded with zeros to fit), the checksum and the line feed.
inline Bytes frame(std::uint8_t type, std::size_t total, Bytes body_from_5) {
  body_from_5.resize(total - 7);
  return qx::test::frame_with_body(type, body_from_5);
}

struct TestChannel {
  std::uint8_t state = 0x83, prn = 0, signal = 0, elevation = 0, azimuth = 0;
};

// One epoch. Times count from 2026-03-01 00:00:00 UTC (a Sunday, the start of GPS week 2408).
struct TestEpoch {
  std::int64_t second = 0;  // seconds after 2026-03-01 00:00:00 UTC
  double latitude = 37.752, longitude = -122.5;
  std::int32_t altitude = 10;
  std::optional<std::uint8_t> mode = 4;  // the 84's receiver mode; none: no 84 sent
  std::optional<std::uint8_t> setup_flags;  // a setup record 0 (85) with this byte 21 first
  std::uint8_t format = 0x00;            // 81 byte 5
  std::uint8_t fix_flags = 0;            // 81 byte 6
  std::uint8_t sats = 6;
  std::uint8_t time_kind = 1;  // the 82's: 1 UTC, 0 a time the plots cannot place
  std::uint16_t pdop = 210, hdop = 120, vdop = 170, err = 15;
  std::uint16_t vel_a = 0, vel_b = 0, vel_c = 0;  // 81 bytes 23-28: speed and heading, or N/E/D
  std::vector<TestChannel> channels;
  std::optional<std::uint8_t> above_mask, tracked;  // 83 bytes 10, 11; none: the channels'
  // ECEF or UTM positions instead of latitude and longitude (format 0x40 / 0x60).
  std::int32_t a = 0, b = 0, c = 0;
};

inline Bytes epoch_frames(const TestEpoch& e) {
  Bytes out;
  if (e.setup_flags) {
    Bytes body(17, 0);  // bytes 5 .. 21 of the 85: sub-type 0, the record
    body[16] = *e.setup_flags;
    const Bytes f = frame(0x85, 24, body);
    out.insert(out.end(), f.begin(), f.end());
  }
  if (e.mode) {
    Bytes body(17, 0);
    body[5] = *e.mode;  // byte 10
    const Bytes f = frame(0x84, 24, body);
    out.insert(out.end(), f.begin(), f.end());
  }
  {
    Bytes f(45, 0);  // bytes 5 .. 49 of the 81
    f[0] = e.format;
    f[1] = e.fix_flags;
    const std::int64_t tow_ms = (e.second % 604800) * 1000;
    put_be32(f, 2, static_cast<std::uint32_t>(tow_ms));
    const bool lat_lon = (e.format & 0x60) < 0x40;
    const std::int32_t a =
        lat_lon ? static_cast<std::int32_t>(std::llround(e.latitude * 1e7)) : e.a;
    const std::int32_t b =
        lat_lon ? static_cast<std::int32_t>(std::llround(e.longitude * 1e7)) : e.b;
    const std::int32_t c = lat_lon ? e.altitude : e.c;
    put_be32(f, 6, static_cast<std::uint32_t>(a));
    put_be32(f, 10, static_cast<std::uint32_t>(b));
    put_be32(f, 14, static_cast<std::uint32_t>(c));
    put_be16(f, 18, e.vel_a);
    put_be16(f, 20, e.vel_b);
    put_be16(f, 22, e.vel_c);
    put_be16(f, 24, e.pdop);
    put_be16(f, 26, e.hdop);
    put_be16(f, 28, e.vdop);
    put_be16(f, 30, e.err);
    f[32] = e.sats;
    const Bytes fr = frame(0x81, 50, f);
    out.insert(out.end(), fr.begin(), fr.end());
  }
  {
    const std::int64_t day = e.second / 86400, s = e.second % 86400;
    const int days_in_march = 31;
    const int month = day < days_in_march ? 3 : 4;
    const int dom = static_cast<int>(day < days_in_march ? day + 1 : day - days_in_march + 1);
    Bytes f = {e.time_kind,
               0x07,
               0xEA,
               static_cast<std::uint8_t>(month),
               static_cast<std::uint8_t>(dom),
               static_cast<std::uint8_t>(s / 3600),
               static_cast<std::uint8_t>(s / 60 % 60),
               static_cast<std::uint8_t>(s % 60),
               0};
    const Bytes fr = frame(0x82, 16, f);
    out.insert(out.end(), fr.begin(), fr.end());
  }
  {
    Bytes f(67, 0);  // bytes 5 .. 71 of the 83
    f[5] = e.above_mask.value_or(static_cast<std::uint8_t>(e.channels.size()));
    f[6] = e.tracked.value_or(static_cast<std::uint8_t>(e.channels.size()));
    for (std::size_t k = 0; k < e.channels.size() && k < 10; ++k) {
      const TestChannel& ch = e.channels[k];
      f[7 + 6 * k] = ch.state;
      f[8 + 6 * k] = ch.prn;
      f[9 + 6 * k] = ch.signal;
      f[10 + 6 * k] = ch.elevation;
      f[11 + 6 * k] = ch.azimuth;
    }
    const Bytes fr = frame(0x83, 74, f);
    out.insert(out.end(), fr.begin(), fr.end());
  }
  return out;
}

inline Bytes log_of(const std::vector<TestEpoch>& epochs) {
  Bytes out;
  for (const TestEpoch& e : epochs) {
    const Bytes f = epoch_frames(e);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The bytes as a temporary file, open for reading (closed by the caller).
inline std::FILE* temporary_log(const Bytes& bytes) {
  std::FILE* f = std::tmpfile();
  if (f != nullptr && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  if (f != nullptr) std::rewind(f);
  return f;
}

// 2026-03-01 00:00:00 UTC.
inline constexpr std::int64_t kMarch1 = 1772323200;

}  // namespace qx::rawplot::test
