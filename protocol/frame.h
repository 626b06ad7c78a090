// The message frame shared by both directions of the line:
//   "$$", L (16-bit big-endian: bytes after the length field), type, body, XOR checksum, LF.
// Total length T = L + 4; the checksum sits at T - 2 and the line feed at T - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

inline constexpr std::uint8_t kSync = '$';
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::size_t kFrameOverhead = 4;  // "$$" and the length field

// Total lengths of the receiver's output messages.
inline constexpr std::size_t kMsg81Total = 50;
inline constexpr std::size_t kMsg82Total = 16;
inline constexpr std::size_t kMsg83Total = 74;
inline constexpr std::size_t kMsg84Total = 24;
inline constexpr std::size_t kMsg85Total = 24;
inline constexpr std::size_t kMsg86Total = 1032;

// XOR of offsets 2 .. T - 3 of a frame of `frame.size()` = T bytes (T >= 4).
std::uint8_t frame_checksum(std::span<const std::uint8_t> frame);
// Stores at offset n the XOR of offsets 0 .. n - 1 (the two '$' cancel out). buffer.size() > n.
void append_checksum(std::span<std::uint8_t> buffer, std::size_t n);

inline std::uint32_t read_be32(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}
inline std::uint16_t read_be16(const std::uint8_t* b) {
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}
// The same fields read as two's complement numbers.
inline std::int32_t read_be32s(const std::uint8_t* b) {
  return static_cast<std::int32_t>(read_be32(b));
}
inline std::int16_t read_be16s(const std::uint8_t* b) {
  return static_cast<std::int16_t>(read_be16(b));
}

}  // namespace qx
