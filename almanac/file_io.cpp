/*
 * Reads files into memory up to a limit and replaces files by writing a full copy under a
 * temporary name, then renaming it. Failures of a replacement travel as error codes, with a
 * category of their own for a temporary that could not be opened, so callers can tell that case
 * from a later step.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace qx::file_io {

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file,
                                                   std::size_t limit) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  bool failed = false;
  while (bytes.size() < limit) {
    // Never asks for more than the limit leaves: with a limit of 1032 the first request is 1032
    // bytes, not 4096.
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    const std::size_t got = std::fread(chunk, 1, want, f);
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A short read means end of file or an error; ferror tells them apart and has to be asked
    // before fclose.
    if (got < want) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  std::fclose(f);
  if (failed) return std::nullopt;  // a directory or an unreadable file
  return bytes;
}

namespace {

class OpenFailedCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "open"; }
  std::string message(int value) const override { return std::generic_category().message(value); }
  // Mapping to the generic category is what lets a code compare equal to a std::errc although its
  // own category differs.
  std::error_condition default_error_condition(int value) const noexcept override {
    return std::error_condition(value, std::generic_category());
  }
};

// The errno of the step that just failed; a step that failed without setting it counts as EIO.
std::error_code last_errno() { return std::error_code(errno != 0 ? errno : EIO, std::generic_category()); }

}  // namespace

const std::error_category& open_failed_category() {
  // Categories are compared by address, so there must be just this one instance.
  static const OpenFailedCategory category;
  return category;
}

bool is_open_failure(const std::error_code& cause) { return cause.category() == open_failed_category(); }

bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::error_code& cause) {
  cause.clear();
  std::filesystem::path temporary = file;
  // Appends to the name itself, giving "1032.alm.tmp" in the same directory.
  temporary += ".tmp";
  errno = 0;
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    cause = std::error_code(errno != 0 ? errno : EIO, open_failed_category());
    return false;
  }
  // The first failing step names the cause; the later ones still run so the file is closed.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) cause = last_errno();
  errno = 0;
  // Buffered bytes may reach the device only here, so a full disk can show up now even though
  // fwrite succeeded. The !cause test keeps an earlier error from being overwritten.
  if (std::fflush(f) != 0 && !cause) cause = last_errno();
  errno = 0;
  if (std::fclose(f) != 0 && !cause) cause = last_errno();
  // The old file stays in place until this point, and the rename is skipped if any step before it
  // failed.
  if (!cause) std::filesystem::rename(temporary, file, cause);
  if (cause) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // the name only: a link's target stays
    return false;
  }
  return true;
}

bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::error_code ignored;
  return replace_file(file, bytes, ignored);
}

}  // namespace qx::file_io
