// Frame builders shared by the protocol tests and the programs' tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "frame.h"

namespace qx::test {

using Bytes = std::vector<std::uint8_t>;

// The smallest valid frame of the protocol: a message request for type 85, sub-type 0.
inline const Bytes kTenByteFrame{0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A};

// A frame of `total` bytes of the given type, body `fill`, with a correct checksum and line feed.
inline Bytes make_frame(std::uint8_t type, std::size_t total, std::uint8_t fill = 0) {
  Bytes frame(total, fill);
  const std::size_t length = total - 4;
  frame[0] = '$';
  frame[1] = '$';
  frame[2] = static_cast<std::uint8_t>(length >> 8);
  frame[3] = static_cast<std::uint8_t>(length & 0xFF);
  frame[4] = type;
  frame[total - 1] = 0x0A;
  append_checksum(frame, total - 2);
  return frame;
}

inline void put_be16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  put_be16(b, at, v >> 16);
  put_be16(b, at + 2, v);
}

// A frame of the given type with `body` from byte 5, its length field, checksum and line feed.
inline Bytes frame_with_body(std::uint8_t type, const Bytes& body) {
  Bytes frame(5 + body.size() + 2, 0);
  frame[0] = frame[1] = '$';
  put_be16(frame, 2, static_cast<std::uint32_t>(frame.size() - 4));
  frame[4] = type;
  std::copy(body.begin(), body.end(), frame.begin() + 5);
  frame.back() = 0x0A;
  append_checksum(frame, frame.size() - 2);
  return frame;
}

// Writes `values` from `offset` and makes the checksum right again.
inline void set_bytes(Bytes& frame, std::size_t offset, std::initializer_list<std::uint8_t> values) {
  for (std::uint8_t v : values) frame[offset++] = v;
  append_checksum(frame, frame.size() - 2);
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// "24 24 00 0A": bytes as the worked frames are written.
inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  char digits[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

}  // namespace qx::test
