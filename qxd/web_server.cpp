/*
 * Serves the web view from one thread that runs the library's loop by hand. Each turn of run()
 * waits on an epoll set holding the library's descriptor, the feed's wake-up and a stop eventfd,
 * moves feed items into the state, broadcasts what changed, and then lets MHD_run() answer
 * requests and fill streams. Broadcast events go into a numbered backlog from which each stream
 * copies at its own pace, after a preamble with the current state. Requests, streams and state are
 * all handled on that thread and so need no lock; stop() joins it before touching the streams.
 */
#include "web_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <list>
#include <thread>

#include "web_assets.h"
#include "web_state.h"

namespace qx::qxd {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kSecurityPolicy = "default-src 'self'";
constexpr std::size_t kStreamBlock = 8 * 1024;  // what the library asks of a stream at most
// The memory of one connection: the request (the library refuses one that does not fit, the
// handler one over kRequestLimit) and the reply's head and stream block.
constexpr std::size_t kConnectionMemory = 32 * 1024;

// The bytes of the request line and headers as they came, near enough: the parsed parts and
// their separators.
struct RequestSize {
  std::size_t line = 0;
  std::size_t total = 0;
};

// The library calls this once per argument and once per header; value is null for an argument that
// came without "=". Arguments count into the line and headers into the total only, since
// request_size() adds the line to the total at the end.
MHD_Result add_header(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
  auto* size = static_cast<RequestSize*>(cls);
  const std::size_t part = std::strlen(key) + (value != nullptr ? std::strlen(value) : 0);
  if (kind == MHD_GET_ARGUMENT_KIND) {
    size->line += part + 2;  // "?" or "&", "="
  } else {
    size->total += part + 4;  // ": ", CR LF
  }
  return MHD_YES;
}

// With GET, / and HTTP/1.1 the line is 3 + 1 + 8 + 4 = 16 bytes, the 4 being two spaces and CR LF.
// A header "Host: a" adds 4 + 1 + 4 = 9, and the last 2 are the empty line that ends the head, so
// the total is 27.
RequestSize request_size(MHD_Connection* connection, const char* method, const char* url,
                         const char* version) {
  RequestSize size;
  size.line = std::strlen(method) + std::strlen(url) + std::strlen(version) + 4;
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &add_header, &size);
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &add_header, &size);
  size.total += size.line + 2;
  return size;
}

// Paths are matched as they came: none of ours has an escape, so an escaped one is never ours
// (and "%00" cannot cut a path short).
std::size_t keep_escapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

struct Event {
  std::uint64_t seq;
  std::string text;  // whole, as sent: "event: NAME\ndata: JSON\n\n"
};

// The 16 is the fixed text: 7 for "event: ", 7 for the line feed and "data: ", 2 for the closing
// line feeds. The data must hold no line feed, which would end its field early; JSON from dump()
// without an indent has none.
std::string event_text(std::string_view name, std::string_view data) {
  std::string text;
  text.reserve(name.size() + data.size() + 16);
  text.append("event: ").append(name).append("\ndata: ").append(data).append("\n\n");
  return text;
}

}  // namespace

// Splits at the last colon, so "[::1]:8080" gives the host ::1 and "8080" keeps the default host.
// "::1:8080" is refused because the name left of the last colon still has a colon, and ":8080"
// because the name is empty. On failure only the error is set and nothing is returned.
std::optional<ListenAddress> parse_listen_address(std::string_view text, std::string& error) {
  std::string host = "127.0.0.1";
  std::string_view port_text = text;
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    std::string_view name = text.substr(0, colon);
    port_text = text.substr(colon + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
      name = name.substr(1, name.size() - 2);
    } else if (name.find(':') != std::string_view::npos) {
      error = "an IPv6 address goes in brackets: [ADDR]:PORT";
      return std::nullopt;
    }
    if (name.empty()) {
      error = "no address before the port";
      return std::nullopt;
    }
    host = std::string(name);
  }
  unsigned port = 0;
  // The number must use up the whole text: "80x" stops early and fails on end, "70000" parses but
  // is over 65535, and a sign is not accepted for an unsigned type.
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size() ||
      port > 65535) {
    error = "the port must be a number from 0 to 65535";
    return std::nullopt;
  }
  ListenAddress out;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.address);
  // inet_pton() takes numeric addresses only, so no name lookup can block here. The family is set
  // only after a match, and the length must fit the family.
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
    out.length = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    out.length = sizeof(sockaddr_in6);
  } else {
    error = "not a numeric IPv4 or IPv6 address: " + host;
    return std::nullopt;
  }
  return out;
}

// Any family but AF_INET6 is read as IPv4, so the caller must pass one of the two. The host stays
// "?" if it cannot be converted.
std::string address_text(const sockaddr* address) {
  char host[INET6_ADDRSTRLEN] = "?";
  std::uint16_t port = 0;
  std::string text;
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
    port = ntohs(v6->sin6_port);
    text.append("[").append(host).append("]");
  } else {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
    text.append(host);
  }
  text.append(":").append(std::to_string(port));
  return text;
}

// Owns the library's daemon, the two descriptors and the thread. While the thread runs, the state,
// the streams and the backlog belong to it; other threads may only call stop(), which reaches it
// through stopping_ and stop_fd_. bound_ is written before the thread starts and not changed
// afterwards, so it can be read from outside.
class WebServer::Impl {
 public:
  Impl(WebFeed& feed, SteadyTime started) : feed_(feed), state_(started) {}
  ~Impl() { stop(); }

  bool start(const ListenAddress& where, std::string& error);
  void stop();
  std::string bound_address() const { return bound_; }

 private:
  // One event stream. Lives as long as its response: the library frees it with the response.
  struct Stream {
    Impl* server = nullptr;
    MHD_Connection* connection = nullptr;
    std::string preamble;        // the stream's first bytes: the retry delay and the state now
    std::uint64_t next_seq = 0;  // the next event to send
    std::size_t offset = 0;      // bytes of it already sent
    // True from the suspend in read_stream() to the matching resume, so that a connection is
    // resumed only if it was suspended.
    bool suspended = false;
    // Once set it is never cleared: the next read ends the stream with an error. The stream stays
    // in streams_, and counts against kMaxStreams, until the library frees it.
    bool dropped = false;
    // Its own place in streams_, for erasing without a search; a list keeps the iterator valid
    // while other streams come and go.
    std::list<Stream*>::iterator where;
  };

  static MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url,
                               const char* method, const char* version, const char* upload_data,
                               std::size_t* upload_data_size, void** request_state);
  static ssize_t read_stream(void* cls, std::uint64_t pos, char* buf, std::size_t max);
  static void free_stream(void* cls);

  MHD_Result answer(MHD_Connection* connection, const char* url, const char* method);
  MHD_Result reply(MHD_Connection* connection, unsigned status, std::string_view body,
                   const char* content_type, bool dynamic, const char* allow = nullptr);
  MHD_Result open_stream(MHD_Connection* connection);
  void run();
  void take_feed(SteadyTime now);
  void check_line(SteadyTime now);
  void broadcast(std::string text, SteadyTime now);
  void wake_streams();
  int wait_ms(SteadyTime now) const;

  WebFeed& feed_;
  WebState state_;  // the web thread's alone
  MHD_Daemon* daemon_ = nullptr;
  int epoll_fd_ = -1;
  int stop_fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::string bound_;
  std::list<Stream*> streams_;
  std::deque<Event> events_;  // the last kStreamBacklog events
  // The number the next event gets, one past the last in events_. Numbers are never reused, so a
  // stream's position stays meaningful after old events have left the backlog.
  std::uint64_t next_seq_ = 0;
  SteadyTime last_sent_{};
};

bool WebServer::Impl::start(const ListenAddress& where, std::string& error) {
  // No internal polling thread is asked for, so the library does nothing until run() calls
  // MHD_run(). Suspend and resume must be allowed here for the event streams to use them.
  unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
  if (where.address.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  const auto* address = reinterpret_cast<const sockaddr*>(&where.address);
  const std::uint16_t port = ntohs(where.address.ss_family == AF_INET6
                                       ? reinterpret_cast<const sockaddr_in6*>(address)->sin6_port
                                       : reinterpret_cast<const sockaddr_in*>(address)->sin_port);
  // Cleared so that an old error is not reported as the reason if the library fails without
  // setting errno.
  errno = 0;
  // The options are variadic, so each value must have exactly the type the library reads: unsigned
  // for the connection limit and the timeout, size_t for the memory limit. MHD_OPTION_SOCK_ADDR
  // decides where to bind, address as well as port.
  daemon_ = MHD_start_daemon(
      flags, port, nullptr, nullptr, &Impl::on_request, this,
      MHD_OPTION_SOCK_ADDR, address,
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(kConnectionLimit),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(kTimeout.count()),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
      MHD_OPTION_UNESCAPE_CALLBACK, &keep_escapes, nullptr,
      MHD_OPTION_END);
  if (daemon_ == nullptr) {
    error = "cannot listen on " + address_text(address) + ": " +
            (errno != 0 ? std::strerror(errno) : "the HTTP server did not start");
    return false;
  }
  // Asks the socket itself, because with port 0 the real port is known only after binding. If that
  // fails, the requested address is shown instead.
  const MHD_DaemonInfo* listen = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_LISTEN_FD);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (listen != nullptr &&
      ::getsockname(listen->listen_fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    bound_ = address_text(reinterpret_cast<const sockaddr*>(&bound));
  } else {
    bound_ = address_text(address);
  }
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  stop_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const MHD_DaemonInfo* inner = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
  bool ok = epoll_fd_ >= 0 && stop_fd_ >= 0 && inner != nullptr;
  // Once one step has failed, ok keeps the later epoll_ctl() calls from running, so a missing
  // descriptor is never added and errno still belongs to the step that failed.
  for (const int fd : {inner != nullptr ? inner->epoll_fd : -1, feed_.wake_fd(), stop_fd_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ok = ok && ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) == 0;
  }
  if (!ok) {
    // The message is made before stop(), whose own system calls could change errno.
    error = std::string("cannot start the web thread: ") + std::strerror(errno);
    stop();
    return false;
  }
  // Set before the thread starts: run() works out its first wait from it.
  last_sent_ = steady_clock::now();
  thread_ = std::thread([this] { run(); });
  return true;
}

// Also cleans up after a start() that failed halfway, and may be called again: by then the thread
// is not joinable, the daemon is null and both descriptors are -1. The thread must be joined
// first, since the streams are walked here without a lock and the library must not be inside
// MHD_run() when it is stopped.
void WebServer::Impl::stop() {
  if (thread_.joinable()) {
    stopping_ = true;
    const std::uint64_t one = 1;
    // Wakes epoll_wait() at once instead of at its timeout. The eventfd is never read, so it stays
    // readable and the wake-up cannot be missed, even if the thread was not waiting yet.
    [[maybe_unused]] const ssize_t n = ::write(stop_fd_, &one, sizeof one);
    thread_.join();
  }
  if (daemon_ != nullptr) {
    // The library must not be stopped with a stream suspended: each is resumed to end.
    for (Stream* s : streams_) {
      s->dropped = true;
      if (s->suspended) {
        s->suspended = false;
        MHD_resume_connection(s->connection);
      }
    }
    // Frees the remaining responses, and with them the streams: free_stream() takes each out of
    // streams_, so this must come after the loop over that list.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (stop_fd_ >= 0) ::close(stop_fd_);
  epoll_fd_ = stop_fd_ = -1;
}

// The order within a turn matters: feed items first, so that the line check sees the newest epoch,
// and MHD_run() last, so that streams resumed by a broadcast are written in the same turn. The
// line check and MHD_run() run on each turn, whatever woke it, because silence and connection
// timeouts come with no descriptor ready.
void WebServer::Impl::run() {
  epoll_event ready[4];
  while (!stopping_) {
    const int n = ::epoll_wait(epoll_fd_, ready, 4, wait_ms(steady_clock::now()));
    const SteadyTime now = steady_clock::now();
    for (int i = 0; i < n; ++i) {
      if (ready[i].data.fd == feed_.wake_fd()) take_feed(now);
    }
    if (stopping_) break;
    check_line(now);
    // A line starting with a colon is a comment in an event stream and clients ignore it. It takes
    // a number and a place in the backlog like an event, so a stream that cannot even take these
    // falls behind and is dropped too.
    if (now - last_sent_ >= kKeepAlive) broadcast(": still here\n\n", now);
    MHD_run(daemon_);
  }
}

// The wait ends at the earliest of three times: the next keep-alive, the moment the line would
// count as silent, and the library's own timeout. With 3000 ms to the keep-alive, 1200 ms to the
// silence limit and 5000 ms from the library it is 1200.
int WebServer::Impl::wait_ms(SteadyTime now) const {
  SteadyTime until = last_sent_ + kKeepAlive;
  if (const auto check = state_.next_check(feed_.last_good_frame())) until = std::min(until, *check);
  // Rounded up: with 0.4 ms left, rounding down would give 0 and the loop would spin until the
  // time came.
  auto wait = std::chrono::ceil<milliseconds>(until - now).count();
  MHD_UNSIGNED_LONG_LONG library_ms = 0;
  if (MHD_get_timeout(daemon_, &library_ms) == MHD_YES) {
    wait = std::min<long long>(wait, static_cast<long long>(library_ms));
  }
  // A time already past becomes 0; a negative value would make epoll_wait() wait without end.
  return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
}

// The state gets the time the item happened, the broadcast the time of this turn. A lost port is
// announced only if the line was not already down.
void WebServer::Impl::take_feed(SteadyTime now) {
  for (FeedItem& item : feed_.take()) {
    switch (item.kind) {
      case FeedItem::Kind::epoch:
        broadcast(event_text("epoch", state_.add_epoch(item.epoch, item.facts, item.at)), now);
        break;
      case FeedItem::Kind::line_lost:
        if (auto text = state_.port_lost(item.at)) broadcast(event_text("line", *text), now);
        break;
    }
  }
}

void WebServer::Impl::check_line(SteadyTime now) {
  if (auto text = state_.check_line(now, feed_.last_good_frame())) {
    broadcast(event_text("line", *text), now);
  }
  // While the line is down next_check() gives no time, so the feed is asked for a wake-up;
  // otherwise the return of the line would be noticed only on some later turn.
  if (!state_.line_up()) feed_.wake_on_next_frame();
}

// Also runs with no stream open, so the numbering and the keep-alive clock go on. With a backlog
// of 16, adding event 20 leaves 5 to 20: a stream whose next event is 5 can still go on, one that
// needs 4 is dropped.
void WebServer::Impl::broadcast(std::string text, SteadyTime now) {
  last_sent_ = now;
  events_.push_back({next_seq_++, std::move(text)});
  if (events_.size() > kStreamBacklog) events_.pop_front();
  for (Stream* s : streams_) {
    if (s->dropped || s->next_seq >= events_.front().seq) continue;
    // Behind by more than the backlog: a client that stopped reading. Its socket is closed under
    // the library, which then ends the connection.
    s->dropped = true;
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(s->connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
      ::shutdown(info->connect_fd, SHUT_RDWR);
    }
  }
  // Dropped streams are resumed as well: only when the library reads them again do they end and
  // get freed.
  wake_streams();
}

// Resuming only marks the connection as ready; read_stream() runs later, inside MHD_run().
void WebServer::Impl::wake_streams() {
  for (Stream* s : streams_) {
    if (s->suspended) {
      s->suspended = false;
      MHD_resume_connection(s->connection);
    }
  }
}

MHD_Result WebServer::Impl::on_request(void* cls, MHD_Connection* connection, const char* url,
                                       const char* method, const char* version, const char*,
                                       std::size_t* upload_data_size, void** request_state) {
  auto* self = static_cast<Impl*>(cls);
  // A body is never wanted: it is read and dropped, the answer goes with the first call.
  if (*request_state != nullptr) {
    *upload_data_size = 0;
    return MHD_YES;
  }
  *request_state = self;
  // Checked before the method and path. A line of 9000 bytes gives 414; a line of 100 with 8200
  // bytes of headers gives 431, because only the total is over the limit.
  if (const RequestSize size = request_size(connection, method, url, version);
      size.total > kRequestLimit) {
    const bool line = size.line > kRequestLimit;
    return self->reply(connection, line ? MHD_HTTP_URI_TOO_LONG : MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                       line ? "Request line too long.\n" : "Request headers too large.\n",
                       "text/plain; charset=utf-8", true);
  }
  return self->answer(connection, url, method);
}

MHD_Result WebServer::Impl::answer(MHD_Connection* connection, const char* url,
                                   const char* method) {
  const std::string_view m(method);
  if (m != MHD_HTTP_METHOD_GET && m != MHD_HTTP_METHOD_HEAD) {
    return reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD.\n",
                 "text/plain; charset=utf-8", true, "GET, HEAD");
  }
  const std::string_view path(url);
  const SteadyTime now = steady_clock::now();
  if (path == "/events") return open_stream(connection);
  if (path == "/state") {
    return reply(connection, MHD_HTTP_OK, state_.state_json(now), "application/json", true);
  }
  if (path == "/track") {
    return reply(connection, MHD_HTTP_OK, state_.track_json(now), "application/json", true);
  }
  if (path == "/metrics") {
    return reply(connection, MHD_HTTP_OK, state_.metrics_text(feed_.counts(), streams_.size(), now),
                 "text/plain; version=0.0.4; charset=utf-8", true);
  }
  // The built-in files come last and must match the whole path. Their type is passed on as a C
  // string, so it must end with a null character.
  for (const WebAsset& asset : web_assets()) {
    if (asset.path == path) {
      return reply(connection, MHD_HTTP_OK, asset.body, asset.content_type.data(), false);
    }
  }
  return reply(connection, MHD_HTTP_NOT_FOUND, "Not found.\n", "text/plain; charset=utf-8", true);
}

MHD_Result WebServer::Impl::reply(MHD_Connection* connection, unsigned status,
                                  std::string_view body, const char* content_type, bool dynamic,
                                  const char* allow) {
  // The library must copy the body: callers pass temporary strings, such as the JSON of the state,
  // which are gone before the reply is sent.
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, content_type);
  MHD_add_response_header(response, "Content-Security-Policy", kSecurityPolicy);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  // Dynamic replies must not be stored at all; built-in files may be stored but are checked with
  // the server before each use.
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, dynamic ? "no-store" : "no-cache");
  if (allow != nullptr) MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, allow);
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  // Gives up only this function's reference; a queued response is kept by the library until it has
  // been sent.
  MHD_destroy_response(response);
  return queued;
}

MHD_Result WebServer::Impl::open_stream(MHD_Connection* connection) {
  if (streams_.size() >= kMaxStreams) {
    return reply(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Too many event streams.\n",
                 "text/plain; charset=utf-8", true);
  }
  auto* s = new Stream;
  s->server = this;
  s->connection = connection;
  // The preamble below covers what happened before this number and the backlog covers the rest.
  // Both are taken in one go on the web thread, so the client neither misses an event nor gets one
  // twice.
  s->next_seq = next_seq_;
  const SteadyTime now = steady_clock::now();
  // A restarted daemon is found again within a second or two.
  s->preamble = "retry: 1000\n\n" + event_text("line", state_.line_json(now));
  if (state_.has_epoch()) s->preamble += event_text("state", state_.state_json(now));
  MHD_Response* response = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kStreamBlock, &Impl::read_stream, s, &Impl::free_stream);
  if (response == nullptr) {
    // Only here is the stream deleted by hand; once a response exists, free_stream() does it.
    delete s;
    return MHD_NO;
  }
  // Must be in the list, with its place noted, before the response can be destroyed, because
  // free_stream() erases it by that place.
  streams_.push_front(s);
  s->where = streams_.begin();
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/event-stream");
  MHD_add_response_header(response, "Content-Security-Policy", kSecurityPolicy);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);  // frees the stream now when it was not queued
  return queued;
}

// Fills the buffer with the rest of the preamble and then as many events as fit. The library's
// position is ignored, as next_seq and offset say where to go on: with room for 60 bytes, a
// 100-byte event is sent as 60, then 40, and only then does next_seq move on.
ssize_t WebServer::Impl::read_stream(void* cls, std::uint64_t, char* buf, std::size_t max) {
  auto* s = static_cast<Stream*>(cls);
  Impl& server = *s->server;
  if (s->dropped) return MHD_CONTENT_READER_END_WITH_ERROR;
  std::size_t written = 0;
  if (!s->preamble.empty()) {
    written = std::min(max, s->preamble.size());
    std::memcpy(buf, s->preamble.data(), written);
    s->preamble.erase(0, written);
  }
  while (written < max && !server.events_.empty() && s->next_seq < server.next_seq_) {
    // Sequence numbers in the backlog have no gaps, so the index is a difference: with 5 at the
    // front, event 7 is at index 2. It cannot go below zero, since broadcast() marks a stream
    // older than the front as dropped and the check above ends it.
    const Event& event = server.events_[s->next_seq - server.events_.front().seq];
    const std::size_t part = std::min(max - written, event.text.size() - s->offset);
    std::memcpy(buf + written, event.text.data() + s->offset, part);
    written += part;
    s->offset += part;
    if (s->offset == event.text.size()) {
      s->offset = 0;
      ++s->next_seq;
    }
  }
  if (written == 0) {
    // Nothing to send: out of the library's loop until the next event.
    s->suspended = true;
    // Returning 0 without suspending would make the library ask again and again. The next
    // broadcast resumes the connection.
    MHD_suspend_connection(s->connection);
  }
  return static_cast<ssize_t>(written);
}

// Runs on the web thread inside MHD_run(), or in stop() after the join, so the list needs no lock.
void WebServer::Impl::free_stream(void* cls) {
  auto* s = static_cast<Stream*>(cls);
  s->server->streams_.erase(s->where);
  delete s;
}

WebServer::WebServer(WebFeed& feed, SteadyTime started)
    : impl_(std::make_unique<Impl>(feed, started)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it; ~Impl() then calls
// stop().
WebServer::~WebServer() = default;
bool WebServer::start(const ListenAddress& where, std::string& error) {
  return impl_->start(where, error);
}
void WebServer::stop() { impl_->stop(); }
std::string WebServer::bound_address() const { return impl_->bound_address(); }

}  // namespace qx::qxd
