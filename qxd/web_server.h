// The daemon's read-only web view: one page (its HTML, script, style and icon built into the
// program), the server-sent event stream of epochs and line states, the latest state, the last
// hour's track and the metrics, over HTTP on an address of the user's (loopback by default).
//
// The server is libmicrohttpd in its epoll mode, run by a thread of its own that also takes what
// the receiver's loop hands over (WebFeed): nothing here ever waits for the receiver, and the
// receiver never waits for a client. An event stream is suspended while it has nothing to send
// and resumed when an event comes. Limits that hold whatever clients do:
//  - at most kMaxStreams event streams (the next gets 503) within kConnectionLimit connections;
//  - a stream that lags kStreamBacklog events behind (a client that stopped reading, whose
//    socket is full) is dropped; the others never wait for it;
//  - a connection that makes no progress for kTimeout is closed;
//  - the request line and headers fit in kRequestLimit bytes (else 414 or 431);
//  - GET and HEAD only (else 405), on the fixed paths only (else 404): no path reaches a file.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "web_feed.h"

namespace qx::qxd {

// Where to listen: "PORT", "ADDR:PORT" or "[ADDR6]:PORT" with a numeric address; the address
// defaults to 127.0.0.1. PORT 0 lets the system choose.
struct ListenAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};
std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& error);
// "127.0.0.1:8080" or "[::1]:8080".
std::string address_text(const sockaddr* address);

class WebServer {
 public:
  static constexpr unsigned kMaxStreams = 64;
  static constexpr unsigned kConnectionLimit = 128;
  static constexpr std::chrono::seconds kTimeout{10};
  static constexpr std::size_t kRequestLimit = 8192;
  static constexpr std::size_t kStreamBacklog = 16;
  // A stream that had nothing for this long gets a comment line: a client that went away while
  // its stream was suspended is found, and proxies keep the stream.
  static constexpr std::chrono::seconds kKeepAlive{5};

  WebServer(WebFeed& feed, SteadyTime started);
  ~WebServer();  // stops the thread and closes every connection
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens and starts the web thread. False with the reason in `error`.
  bool start(const ListenAddress& where, std::string& error);
  void stop();
  // The address listened on, as bound (the port the system chose for port 0).
  std::string bound_address() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qx::qxd
