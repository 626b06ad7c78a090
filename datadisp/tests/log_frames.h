// Frames and files for the tests of the logs and the satellite, raw and log configuration
// screens: receiver messages with chosen fields, "logs.dat" with chosen items, a link to
// /dev/full (the only device a test writes to, and only through a link).
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datadisp_fixture.h"
#include "file_io.h"
#include "frame.h"

namespace qx::datadisp::testing {

// Big-endian `value` over `width` bytes from `offset`; the checksum made right again.
inline void put_be(Bytes& frame, std::size_t offset, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    frame[offset + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }
  append_checksum(frame, frame.size() - 2);
}

inline Bytes msg81() { return make_frame(0x81, 50); }
inline Bytes msg82(std::uint8_t sub = 1) {
  Bytes f = make_frame(0x82, 16);
  set_bytes(f, 5, {sub});
  return f;
}
// Type 83, the redraw trigger until a type 85 says otherwise.
inline Bytes msg83() { return make_frame(0x83, 74); }
// Type 85 of `sub`: only type 83 output (once a second), so 83 stays the trigger.
inline Bytes msg85(std::uint8_t sub = 0) {
  Bytes f = make_frame(0x85, 24);
  set_bytes(f, 5, {sub, 0, 0, 1, 0});
  return f;
}

// "logs.dat" with exactly these items on.
inline Bytes logs_dat(const std::vector<int>& items) {
  Bytes bytes(72, 0);
  for (int i : items) bytes[static_cast<std::size_t>(2 * i)] = 1;
  return bytes;
}

inline std::string text_of(const std::optional<Bytes>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<no file>");
}

inline void link_to_dev_full(const std::filesystem::path& link) {
  std::filesystem::create_symlink("/dev/full", link);
}

// The real system calls, each noted with the name of its file ("open setup.dat.tmp",
// "write setup.dat.tmp", "fsync setup.dat.tmp", "close setup.dat.tmp", "rename setup.dat.tmp",
// "open DIR", "fsync DIR", "close DIR"), and failures on demand for the file named `target`:
// its writes stop after `room` bytes (a short write, then `write_errno`), its ftruncate fails
// with `ftruncate_errno` and its close with `close_errno` (when not 0).
class WatchedFileCalls final : public file_io::FileCalls {
 public:
  explicit WatchedFileCalls(std::string target = "") : target_(std::move(target)) {}
  std::size_t room = SIZE_MAX;
  int write_errno = ENOSPC;
  int ftruncate_errno = 0;
  int close_errno = 0;
  std::vector<std::string> calls;

  int open(const char* path, int flags, mode_t mode) override {
    const std::string name =
        (flags & O_DIRECTORY) != 0 ? "DIR" : std::filesystem::path(path).filename().string();
    calls.push_back("open " + name);
    const int fd = FileCalls::open(path, flags, mode);
    if (fd >= 0) names_[fd] = name;
    return fd;
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    calls.push_back("write " + names_[fd]);
    if (names_[fd] == target_) {
      if (room == 0) {
        errno = write_errno;
        return -1;
      }
      size = std::min(size, room);
      room -= size;
    }
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override {
    calls.push_back("fsync " + names_[fd]);
    return FileCalls::fsync(fd);
  }
  int ftruncate(int fd, off_t length) override {
    calls.push_back("ftruncate " + names_[fd]);
    if (names_[fd] == target_ && ftruncate_errno != 0) return fail(ftruncate_errno);
    return FileCalls::ftruncate(fd, length);
  }
  int close(int fd) override {
    const std::string name = names_[fd];
    calls.push_back("close " + name);
    names_.erase(fd);
    const int result = FileCalls::close(fd);
    if (name == target_ && close_errno != 0) return fail(close_errno);
    return result;
  }
  int rename(const char* from, const char* to) override {
    calls.push_back("rename " + std::filesystem::path(from).filename().string());
    return FileCalls::rename(from, to);
  }

 private:
  static int fail(int error) {
    errno = error;
    return -1;
  }
  std::string target_;
  std::map<int, std::string> names_;
};

}  // namespace qx::datadisp::testing
