// "logs.dat" as bytes: the 36 log configuration flags in item order, each a 16-bit
// little-endian word. Pure (no files, no screen) so that a fuzz target can build it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "log_config.h"

namespace qx::datadisp {

inline constexpr std::size_t kLogConfigFileBytes = 2 * kLogConfigItems;  // 72

// Sets the flags the bytes cover, in item order, and leaves the rest: a short file sets only
// its whole words (a trailing half word is ignored), bytes past the 72nd are not read. Any
// non-zero word selects its item. Returns the number of flags set.
int parse_log_config(std::span<const std::uint8_t> bytes, LogConfig& config);

// The 72 bytes of the file: 01 00 for a selected item, 00 00 for the others.
std::array<std::uint8_t, kLogConfigFileBytes> encode_log_config(const LogConfig& config);

}  // namespace qx::datadisp
