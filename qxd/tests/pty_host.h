// A program on a pty's other end (gpsd, datadisp, a chart program): non-blocking reads with
// patience, for the daemon tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace qx::qxd::test {

using namespace std::chrono_literals;

class Host {
 public:
  explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  }
  ~Host() { ::close(fd_); }
  int fd() const { return fd_; }

  // `count` bytes, or what came of them within `limit`.
  std::string read_count(std::size_t count, std::chrono::milliseconds limit = 5s) const {
    std::string got;
    char chunk[4096];
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::read(fd_, chunk, std::min(sizeof chunk, count - got.size()));
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Writes all of `bytes` (the pty takes them at once: they are few).
  template <typename Container>
  bool write_all(const Container& bytes) const {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Everything that arrives until nothing has come for `quiet`.
  std::string read_all(std::chrono::milliseconds quiet = 300ms) const {
    std::string got;
    char chunk[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

}  // namespace qx::qxd::test
