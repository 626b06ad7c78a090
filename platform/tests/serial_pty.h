// Test helpers for the POSIX serial port: a pty pair whose master plays the receiver, a scratch
// directory for a "COM1" symlink that can be re-pointed, and byte pumps with a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "posix_serial_port.h"

namespace qx::test {

// How long a helper waits for the next byte before it gives up.
inline constexpr std::chrono::milliseconds kPatience{1000};

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128] = {};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
      throw std::runtime_error("no pty");
    }
    slave_path_ = name;
  }
  ~Pty() { close_master(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  int master() const { return master_; }
  // The receiver hangs up.
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Writes all of `bytes` to the master side.
  void send(std::span<const std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else {
        pollfd pfd{master_, POLLOUT, 0};
        if (::poll(&pfd, 1, 1000) <= 0) throw std::runtime_error("pty master stays full");
      }
    }
  }

  // What the master side receives: up to `count` bytes, waiting at most `limit` for each.
  std::vector<std::uint8_t> receive(std::size_t count,
                                    std::chrono::milliseconds limit = kPatience) const {
    std::vector<std::uint8_t> got;
    std::uint8_t chunk[4096];
    while (got.size() < count) {
      pollfd pfd{master_, POLLIN, 0};
      if (::poll(&pfd, 1, static_cast<int>(limit.count())) <= 0) break;
      const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string slave_path_;
};

// A scratch directory holding a symlink "com1" that stands for the port's device.
class DeviceLink {
 public:
  DeviceLink() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-serial-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temp dir");
    dir_ = pattern;
  }
  ~DeviceLink() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  std::string path() const { return (dir_ / "com1").string(); }
  const std::filesystem::path& dir() const { return dir_; }
  // Points the link at `target` in one step (rename over the old link), as udev would.
  void point_at(const std::string& target) const {
    const auto fresh = dir_ / "com1.new";
    std::filesystem::remove(fresh);
    std::filesystem::create_symlink(target, fresh);
    std::filesystem::rename(fresh, dir_ / "com1");
  }
  // A port whose COM1 is this link.
  PosixSerialPort::DeviceForPort resolver() const {
    const std::string link = path();
    return [link](int port_number) { return port_number == 0 ? link : std::string(); };
  }

 private:
  std::filesystem::path dir_;
};

// Up to `count` bytes read from `port` the way a program loop does: read while rx_empty() says a
// byte waits, else wait on poll_fd(). Stops early on an error or after `limit` without a byte.
inline std::vector<std::uint8_t> read_from(SerialPort& port, std::size_t count,
                                           std::chrono::milliseconds limit = kPatience) {
  std::vector<std::uint8_t> got;
  while (got.size() < count) {
    if (port.rx_empty()) {
      pollfd pfd{port.poll_fd(), POLLIN, 0};
      if (pfd.fd < 0 || ::poll(&pfd, 1, static_cast<int>(limit.count())) <= 0) break;
      continue;
    }
    const int byte = port.read_byte();
    if (byte == SerialPort::kNoByte) break;
    got.push_back(static_cast<std::uint8_t>(byte));
  }
  return got;
}

}  // namespace qx::test
