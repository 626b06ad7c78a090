/*
 * Formats a frame as lines of two-digit hex bytes.
 */
#include "hex_lines.h"

namespace qx::cdu {

std::vector<std::string> hex_lines(std::span<const std::uint8_t> frame) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::vector<std::string> lines;
  std::string line;
  const auto finish = [&] {
    line += "\r\n";
    lines.push_back(std::move(line));
    line.clear();
  };
  for (const std::uint8_t byte : frame) {
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0x0F];
    line += ' ';
    // Each byte takes 3 characters, so a line closes at 78, after 26 bytes; a 30-byte frame gives
    // lines of 26 and 4.
    if (line.size() > 77) finish();
  }
  if (!line.empty()) finish();
  return lines;
}

}  // namespace qx::cdu
