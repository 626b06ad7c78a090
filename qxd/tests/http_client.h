// A test client of the web view: plain sockets, so tests can send what no browser would
// (garbage, a request cut short, a method or path of their choosing) and read replies raw.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::qxd::test {

// The guard against a hung test only: every wait below ends as soon as what it waits for came.
inline constexpr std::chrono::seconds kPatience{30};

class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port, int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~HttpClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  bool connected() const { return connected_; }

  // False when the server closed its end first.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Reads until `pattern` is in what came (then true), the server closes, or kPatience passes.
  bool read_until(std::string_view pattern) {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (received_.find(pattern) == std::string::npos) {
      if (!read_some(give_up)) return false;
    }
    return true;
  }
  // Reads until the server closes; false when kPatience passed first.
  bool read_to_end() {
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!closed_) {
      if (!read_some(give_up) && !closed_) return false;
    }
    return true;
  }

  const std::string& received() const { return received_; }
  void forget() { received_.clear(); }
  bool closed() const { return closed_; }

 private:
  bool read_some(std::chrono::steady_clock::time_point give_up) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

// One whole request on a connection of its own: the reply as it came, up to the server's close.
inline std::string http_get(std::uint16_t port, std::string_view path,
                            std::string_view method = "GET", std::string_view extra = "") {
  HttpClient c(port);
  c.send(std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: localhost\r\n" +
         std::string(extra) + "Connection: close\r\n\r\n");
  c.read_to_end();
  return c.received();
}

// The status code of a reply ("HTTP/1.1 200 OK" -> 200), 0 for none.
inline int status_of(std::string_view reply) {
  if (reply.size() < 12 || reply.substr(0, 5) != "HTTP/") return 0;
  return std::stoi(std::string(reply.substr(9, 3)));
}

// The value of a header of the reply's head, "" when absent (names as the server writes them).
inline std::string header_of(std::string_view reply, std::string_view name) {
  const std::string_view head = reply.substr(0, reply.find("\r\n\r\n"));
  const std::string key = "\r\n" + std::string(name) + ": ";
  const std::size_t at = head.find(key);
  if (at == std::string_view::npos) return "";
  const std::size_t from = at + key.size();
  return std::string(head.substr(from, head.find("\r\n", from) - from));
}

inline std::string body_of(std::string_view reply) {
  const std::size_t at = reply.find("\r\n\r\n");
  return at == std::string_view::npos ? "" : std::string(reply.substr(at + 4));
}

}  // namespace qx::qxd::test
