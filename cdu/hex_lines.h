// The receive display's text of one frame: every byte as "%02x " (two lowercase hex digits and a
// blank), a line ended with CR LF as soon as it has grown past 77 characters (after 26 bytes),
// and the rest of the frame as a last, shorter line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qx::cdu {

inline constexpr std::size_t kBytesPerLine = 26;

// The lines of one frame, each ending in "\r\n"; no lines for an empty frame.
std::vector<std::string> hex_lines(std::span<const std::uint8_t> frame);

}  // namespace qx::cdu
