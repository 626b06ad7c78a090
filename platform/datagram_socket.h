// Datagrams to a Unix socket named by its path (chronyd's refclock socket), never blocking: a
// peer that is not there, refuses or does not read makes a send fail at once with its errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qx {

class DatagramSender {
 public:
  virtual ~DatagramSender() = default;
  // Sends one datagram to the socket at `path`. 0 when it went, else the errno: ENOENT (no
  // socket), ECONNREFUSED (a socket file nobody listens on), EACCES (not writable by this
  // user), EAGAIN (the peer's queue is full), ENAMETOOLONG (the path does not fit a socket
  // address) ...
  virtual int send_to(const std::string& path, std::span<const std::uint8_t> datagram) = 0;
};

class UnixDatagramSender final : public DatagramSender {
 public:
  UnixDatagramSender() = default;
  ~UnixDatagramSender() override;
  UnixDatagramSender(const UnixDatagramSender&) = delete;
  UnixDatagramSender& operator=(const UnixDatagramSender&) = delete;

  int send_to(const std::string& path, std::span<const std::uint8_t> datagram) override;

 private:
  int fd_ = -1;  // one unbound socket, made at the first send
};

// The longest path a Unix socket address holds (107 bytes on Linux).
std::size_t unix_socket_path_limit();

// A socket bound at a path that takes datagrams (for tests, as chronyd's socket stands in for
// it): receive() returns the next one, waiting at most `timeout_ms`; empty on a timeout.
class UnixDatagramReceiver {
 public:
  explicit UnixDatagramReceiver(const std::string& path);  // throws std::system_error
  ~UnixDatagramReceiver();
  UnixDatagramReceiver(const UnixDatagramReceiver&) = delete;
  UnixDatagramReceiver& operator=(const UnixDatagramReceiver&) = delete;

  std::basic_string<std::uint8_t> receive(int timeout_ms);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace qx
