// Frames and files for the tests of the logs and the satellite, raw and log configuration
// screens: receiver messages with chosen fields, "logs.dat" with chosen items, a link to
// /dev/full (the only device a test writes to, and only through a link).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datadisp_fixture.h"
#include "frame.h"

namespace qx::datadisp::testing {

// Big-endian `value` over `width` bytes from `offset`; the checksum made right again.
inline void put_be(Bytes& frame, std::size_t offset, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    frame[offset + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }
  append_checksum(frame, frame.size() - 2);
}

inline Bytes msg81() { return make_frame(0x81, 50); }
inline Bytes msg82(std::uint8_t sub = 1) {
  Bytes f = make_frame(0x82, 16);
  set_bytes(f, 5, {sub});
  return f;
}
// Type 83, the redraw trigger until a type 85 says otherwise.
inline Bytes msg83() { return make_frame(0x83, 74); }
// Type 85 of `sub`: only type 83 output (once a second), so 83 stays the trigger.
inline Bytes msg85(std::uint8_t sub = 0) {
  Bytes f = make_frame(0x85, 24);
  set_bytes(f, 5, {sub, 0, 0, 1, 0});
  return f;
}

// "logs.dat" with exactly these items on.
inline Bytes logs_dat(const std::vector<int>& items) {
  Bytes bytes(72, 0);
  for (int i : items) bytes[static_cast<std::size_t>(2 * i)] = 1;
  return bytes;
}

inline std::string text_of(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<no file>");
}

inline void link_to_dev_full(const std::filesystem::path& link) {
  std::filesystem::create_symlink("/dev/full", link);
}

}  // namespace qx::datadisp::testing
