// The almanac the simulated receiver holds: one type 86 frame read from a file (such as
// "1032.alm" or the sample almanac), and where the sample is found by default.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace qx::rxsim {

using AlmanacFrame = std::array<std::uint8_t, 1032>;

// The first almanac frame in the file ("$$", length 1028, type 0x86, line feed at its end)
// with at least one valid page; otherwise a message saying what is wrong.
std::variant<AlmanacFrame, std::string> read_almanac_frame(const std::filesystem::path& file);

// tests/data/sample.alm of the source tree: beside the build's bin/ directory when the build
// lies in the tree; for an installed rxsim, share/qx770-tools/sample.alm beside its bin/; else
// the tree rxsim was built from.
std::filesystem::path default_almanac_path(const std::filesystem::path& executable);

}  // namespace qx::rxsim
