// Whole-file reads and replace-by-rename writes for the almanac's files and the programs' saved
// settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace qx::file_io {

// The file's bytes (at most `limit` of them), or nothing when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file,
                                                   std::size_t limit = SIZE_MAX);

// The category of a cause that comes from opening the temporary file. Its values are errno
// values and compare equal to their std::errc (cause == std::errc::read_only_file_system), but
// the category is neither generic nor system, so a caller that treats a failed write, flush,
// close or rename as a device error (ENOSPC, EIO, EDQUOT, EROFS in the generic category) never
// mistakes a failed open for one.
const std::error_category& open_failed_category();
bool is_open_failure(const std::error_code& cause);

// Writes `bytes` to a temporary name beside `file` ("NAME.tmp") and renames it over `file`, so a
// failure never leaves half a file. False (and no temporary left behind) when any step failed;
// `cause` then says why: the errno of the open (in open_failed_category()), or of the write,
// flush, close or rename (in the generic category). Cleared on success.
bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::error_code& cause);
bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace qx::file_io
