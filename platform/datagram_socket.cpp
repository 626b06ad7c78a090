/*
 * Carries datagrams over Unix sockets named by path. Both ends build their address with
 * make_address, which refuses a path that does not fit. The sender opens its socket at the first
 * send and returns errors as errno values; the receiver binds on construction and throws instead.
 */
#include "datagram_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace qx {
namespace {

bool make_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The >= keeps one byte of sun_path for the terminating zero, which the memset has already put
  // there.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

std::size_t unix_socket_path_limit() { return sizeof(sockaddr_un::sun_path) - 1; }

UnixDatagramSender::~UnixDatagramSender() {
  if (fd_ >= 0) ::close(fd_);
}

int UnixDatagramSender::send_to(const std::string& path, std::span<const std::uint8_t> datagram) {
  sockaddr_un address;
  if (!make_address(path, address)) return ENAMETOOLONG;
  // A failed socket() leaves fd_ negative, so the next send tries again.
  if (fd_ < 0) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return errno;
  }
  // By path at every send: a chronyd that restarts makes a new socket at the same path.
  const ssize_t sent = ::sendto(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // The two names may differ in value on some systems; callers need to test for EAGAIN alone.
  if (sent < 0) return errno == EWOULDBLOCK ? EAGAIN : errno;
  return 0;
}

UnixDatagramReceiver::UnixDatagramReceiver(const std::string& path) : path_(path) {
  sockaddr_un address;
  if (!make_address(path, address)) throw std::system_error(ENAMETOOLONG, std::generic_category(), path);
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close() may overwrite errno.
    const int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), path);
  }
}

// Closing does not remove the file that bind() made, and a leftover would make the next bind at
// this path fail.
UnixDatagramReceiver::~UnixDatagramReceiver() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

std::basic_string<std::uint8_t> UnixDatagramReceiver::receive(int timeout_ms) {
  pollfd entry{fd_, POLLIN, 0};
  if (::poll(&entry, 1, timeout_ms) <= 0) return {};
  std::uint8_t buffer[512];
  // Takes one datagram; anything beyond 512 bytes of it is cut off.
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n <= 0) return {};
  return {buffer, static_cast<std::size_t>(n)};
}

}  // namespace qx
