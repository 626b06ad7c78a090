/*
 * Reads whole files into memory and replaces files by writing a temporary beside the target and
 * renaming it into place. The writing steps go through a FileCalls object, whose virtual methods
 * forward to the system, so a subclass can stand in for single calls. The helpers hand failures
 * back as plain errno numbers, and replace_file turns the first one into an error_code whose
 * category tells a failed open from a later step. errno is zeroed before the calls it is read
 * after, so a stale value is not reported, and EIO stands in when a failure sets none.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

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
    // With a limit of 5000 the first pass asks for 4096 bytes and the second for 904, so the
    // result never exceeds the limit.
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    const std::size_t got = std::fread(chunk, 1, want, f);
    bytes.insert(bytes.end(), chunk, chunk + got);
    // A short count means either end of file or an error, and only ferror tells them apart.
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
  // Mapping to the generic condition lets a cause compare equal to a std::errc while its category
  // stays distinct.
  std::error_condition default_error_condition(int value) const noexcept override {
    return std::error_condition(value, std::generic_category());
  }
};

}  // namespace

const std::error_category& open_failed_category() {
  // Categories compare by address, so every caller must get this one object.
  static const OpenFailedCategory category;
  return category;
}

bool is_open_failure(const std::error_code& cause) { return cause.category() == open_failed_category(); }

int FileCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }

FileCalls& system_file_calls() {
  static FileCalls calls;
  return calls;
}

int write_all(FileCalls& calls, int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    errno = 0;
    const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
    // An interrupted write consumed nothing, so the same span is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, otherwise a write that makes no progress would loop forever.
    if (n <= 0) return errno != 0 ? errno : EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

namespace {

// The folder that holds `file`, flushed so that the rename in it survives a power loss.
int sync_folder(FileCalls& calls, const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  // A bare name such as "sched.dat" has an empty parent path, which open would reject.
  if (folder.empty()) folder = ".";
  errno = 0;
  const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno != 0 ? errno : EIO;
  errno = 0;
  int failure = calls.fsync(fd) == 0 ? 0 : (errno != 0 ? errno : EIO);
  if (failure == EINVAL || failure == ENOTSUP) failure = 0;  // nothing to flush there
  calls.close(fd);
  return failure;
}

}  // namespace

bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::error_code& cause, FileCalls& calls) {
  cause.clear();
  std::filesystem::path temporary = file;
  // Appends to the name itself, keeping the temporary in the target's folder, since rename cannot
  // cross file systems.
  temporary += ".tmp";
  errno = 0;
  const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    cause = std::error_code(errno != 0 ? errno : EIO, open_failed_category());
    return false;
  }
  // The first failing step names the cause; the file is closed whatever happened.
  int failure = write_all(calls, fd, bytes);
  errno = 0;
  // The data must reach the disk before the rename, or a power loss could leave the new name on
  // incomplete contents.
  if (failure == 0 && calls.fsync(fd) != 0) failure = errno != 0 ? errno : EIO;
  errno = 0;
  // close stands first in the condition so that it runs even after a failure, but its error counts
  // only when no earlier step failed.
  if (calls.close(fd) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  errno = 0;
  if (failure == 0 && calls.rename(temporary.c_str(), file.c_str()) != 0) {
    failure = errno != 0 ? errno : EIO;
  }
  if (failure != 0) {
    cause = std::error_code(failure, std::generic_category());
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // the name only: a link's target stays
    return false;
  }
  // In place already: a folder that cannot be flushed is said, the new file stays.
  failure = sync_folder(calls, file);
  if (failure != 0) {
    cause = std::error_code(failure, std::generic_category());
    return false;
  }
  return true;
}

bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::error_code ignored;
  return replace_file(file, bytes, ignored);
}

}  // namespace qx::file_io
