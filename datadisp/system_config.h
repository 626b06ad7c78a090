// The monitor's own three settings (serial port, display mode, baud rate) and "rxdisp.cfg".
// The parser is pure (bytes in, settings out) so a fuzz target can build it without textwin.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qx::datadisp {

inline constexpr const char* kSystemConfigFileName = "rxdisp.cfg";

struct SystemConfig {
  std::uint16_t display_mode = 0;  // 0 colour, 1 monochrome
  std::uint16_t baud_index = 0;    // 0..3 into the rate table
  std::uint16_t comm_port = 0;     // 0 COM1, 1 COM2
  friend bool operator==(const SystemConfig&, const SystemConfig&) = default;
};

// 1200, 2400, 4800, 9600 for indices 0..3.
std::int32_t baud_rate_of(int index);

// The three bytes of "rxdisp.cfg". A file shorter than three bytes, or holding a display mode
// other than 0/1, a baud index outside 0..3 or a port other than 0/1, counts as absent.
std::optional<SystemConfig> parse_system_config(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 3> encode_system_config(const SystemConfig& config);

}  // namespace qx::datadisp
