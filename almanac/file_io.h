// Whole-file reads and replace-by-rename writes for the almanac's files and the programs' saved
// settings.
#pragma once

#include <sys/types.h>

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

// The system calls behind the saved files and the logs, one virtual each, so that a test can
// watch their order or make one of them fail. Each returns what the system call returns and
// leaves errno as it does.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual int fsync(int fd);
  virtual int ftruncate(int fd, off_t length);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
};

// The real calls.
FileCalls& system_file_calls();

// Writes all of `bytes` to `fd` (again after a short write or EINTR). 0 on success, else the
// errno of the write that failed (EIO for one that wrote nothing and set none).
int write_all(FileCalls& calls, int fd, std::span<const std::uint8_t> bytes);

// Writes `bytes` to a temporary name beside `file` ("NAME.tmp"), flushes it to the disk
// (fsync), renames it over `file` and flushes the folder, so that neither a crash nor a power
// loss can leave half a file or an empty one. False (and no temporary left behind) when any
// step failed; `cause` then says why: the errno of the open (in open_failed_category()), or of
// the write, fsync, close, rename or folder fsync (in the generic category). A folder that
// cannot be flushed at all (EINVAL, ENOTSUP: a file system without it) is not a failure.
// Cleared on success.
bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::error_code& cause, FileCalls& calls = system_file_calls());
bool replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace qx::file_io
