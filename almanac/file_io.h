// Whole-file reads and replace-by-rename writes for the almanac's files and rxsim's logs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace qx::file_io {

// The file's bytes (at most `limit` of them), or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file,
                                                   std::size_t limit = SIZE_MAX);

// Writes `bytes` to a temporary name beside `file` and renames it over `file`, so a failure
// never leaves half a file. False (and no temporary left behind) when any step failed.
bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace qx::file_io
