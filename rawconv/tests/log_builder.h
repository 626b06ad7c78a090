// Builders of receiver frames for the converter's tests: fields in, whole frames out.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame.h"
#include "test_frames.h"

namespace qx::rawconv::test {

using Bytes = std::vector<std::uint8_t>;
using qx::test::put_be16;
using qx::test::put_be32;

// A frame with the given type and body (bytes 5 ..), its length field, checksum and line feed.
inline Bytes make_frame(std::uint8_t type, const Bytes& body) {
  return qx::test::frame_with_body(type, body);
}

struct Fix {
  std::uint8_t format = 0x00;  // byte 5: velocity units, velocity format 0x10, position 0x60
  std::uint8_t flags = 0;      // byte 6: bit 2 dead reckoning
  std::uint32_t tow = 302400000;
  std::int32_t a = 0, b = 0, c = 0;  // positions; for UTM, c holds altitude, zone, hemisphere
  std::int16_t va = 0, vb = 0, vc = 0;
  std::uint16_t pdop = 0, hdop = 0, vdop = 0, err = 0;
  std::uint8_t sats = 0;
  std::array<std::uint8_t, 10> prns{};
};

inline Bytes fix_frame(const Fix& x) {
  Bytes f(50, 0);
  f[5] = x.format;
  f[6] = x.flags;
  put_be32(f, 7, x.tow);
  put_be32(f, 11, static_cast<std::uint32_t>(x.a));
  put_be32(f, 15, static_cast<std::uint32_t>(x.b));
  put_be32(f, 19, static_cast<std::uint32_t>(x.c));
  put_be16(f, 23, static_cast<std::uint16_t>(x.va));
  put_be16(f, 25, static_cast<std::uint16_t>(x.vb));
  put_be16(f, 27, static_cast<std::uint16_t>(x.vc));
  put_be16(f, 29, x.pdop);
  put_be16(f, 31, x.hdop);
  put_be16(f, 33, x.vdop);
  put_be16(f, 35, x.err);
  f[37] = x.sats;
  for (std::size_t i = 0; i < 10; ++i) f[38 + i] = x.prns[i];
  return make_frame(0x81, Bytes(f.begin() + 5, f.begin() + 48));
}

inline Bytes time_frame(std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
  return make_frame(0x82, {1, 0x07, 0xCA, 6, 15, hour, minute, second, 0});
}

struct Channel {
  std::uint8_t state = 0, prn = 0, signal = 0;
};

inline Bytes track_frame(std::uint8_t tracked, const std::vector<Channel>& channels = {}) {
  Bytes body(67, 0);
  body[6] = tracked;  // byte 11
  for (std::size_t k = 0; k < channels.size() && k < 10; ++k) {
    body[7 + 6 * k] = channels[k].state;
    body[8 + 6 * k] = channels[k].prn;
    body[9 + 6 * k] = channels[k].signal;
    body[10 + 6 * k] = 30;
    body[11 + 6 * k] = 100;
  }
  return make_frame(0x83, body);
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace qx::rawconv::test
