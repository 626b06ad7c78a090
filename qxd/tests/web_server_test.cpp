// The web view's HTTP side against a harness: the feed is driven by the test, the server is the
// real one on a loopback port the system chose, and the clients are plain sockets.
#include "web_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <memory>
#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "http_client.h"
#include "web_epochs.h"

namespace qx::qxd {
namespace {

using nlohmann::json;
using test::HttpClient;
using test::body_of;
using test::header_of;
using test::http_get;
using test::status_of;

// Each test gets its own feed, server and port, so counts and epoch numbers start afresh. A test
// plays the daemon by calling the feed directly, and sees the result only through HTTP, so nearly
// every check first waits for text that proves the server has taken the feed's items.
class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A bare port means loopback, and port 0 lets the system choose a free one, so test runs side
    // by side do not collide.
    const auto where = parse_listen_address("0", error);
    ASSERT_TRUE(where) << error;
    server_ = std::make_unique<WebServer>(feed_, std::chrono::steady_clock::now());
    ASSERT_TRUE(server_->start(*where, error)) << error;
    const std::string bound = server_->bound_address();
    ASSERT_EQ(bound.rfind("127.0.0.1:", 0), 0u) << bound;
    port_ = static_cast<std::uint16_t>(std::stoi(bound.substr(bound.find(':') + 1)));
  }

  // An event stream over HTTP/1.0 (no chunks), its head read.
  std::unique_ptr<HttpClient> open_stream(int receive_buffer = 0) {
    // The status is not judged here, because one test opens a stream that must be refused. The
    // head stays in received() for the caller to check.
    auto c = std::make_unique<HttpClient>(port_, receive_buffer);
    c->send("GET /events HTTP/1.0\r\n\r\n");
    c->read_until("\r\n\r\n");
    return c;
  }

  // `rejected`: the daemon's pairing check took the fix away (its facts have none).
  void good_epoch(int second, bool rejected = false) {
    // The good frame goes in before the epoch because its time is what the line rule looks at. An
    // epoch alone does not show that the line is alive.
    const SteadyTime now = std::chrono::steady_clock::now();
    feed_.frame(FrameResult::good, now);
    const Epoch e = test::fix_epoch(second);
    EpochFacts facts = epoch_facts(e);
    // Only the facts lose the fix; the epoch itself still carries its position, so a view that
    // read the epoch's own fields would be caught.
    if (rejected) drop_fix(facts);
    feed_.epoch(e, facts, now);
  }

  std::string metric(const std::string& name) {
    const std::string text = body_of(http_get(port_, "/metrics"));
    // The leading newline and the trailing space make the match exact, so "# TYPE" lines and
    // longer names are passed over. In "\nqxd_clients 5\n" the match is at 0, the value starts at
    // 0 + 11 + 2 = 13, and its length is 14 - 0 - 11 - 2 = 1.
    const std::size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos) return "";
    return text.substr(at + name.size() + 2, text.find('\n', at + 1) - at - name.size() - 2);
  }

  // Waits (by asking again as the count changes) until the server counts `n` event streams.
  bool wait_for_streams(unsigned n) {
    // The count changes on the server's own thread, so it is polled with a time limit. A false
    // return means that the limit passed, and callers must assert on it.
    const auto give_up = std::chrono::steady_clock::now() + test::kPatience;
    while (std::chrono::steady_clock::now() < give_up) {
      if (metric("qxd_clients") == std::to_string(n)) return true;
      HttpClient idle(port_);  // a round trip through the server's loop before the next look
      idle.send("GET /state HTTP/1.0\r\n\r\n");
      idle.read_to_end();
    }
    return false;
  }

  // Declared before the server, which refers to it: members are destroyed in reverse order, so the
  // server is gone before its feed.
  WebFeed feed_;
  std::unique_ptr<WebServer> server_;
  std::uint16_t port_ = 0;
};

TEST_F(WebServerTest, ServesThePageAndTheDataWithTheirTypesAndHeaders) {
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
    const char* body_has;
  };
  // The page's files may be stored but must be checked again before use (no-cache), while live
  // data must not be stored at all (no-store). The last column is a fragment that shows the right
  // body came with the right type.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache", "<script src=\"/app.js\""},
      {"/app.js", "text/javascript; charset=utf-8", "no-cache", "EventSource"},
      {"/app.css", "text/css; charset=utf-8", "no-cache", "grid"},
      {"/favicon.svg", "image/svg+xml", "no-cache", "<svg"},
      {"/state", "application/json", "no-store", "\"line\""},
      {"/track", "application/json", "no-store", "\"lat_deg\""},
      {"/metrics", "text/plain; version=0.0.4; charset=utf-8", "no-store", "qxd_epochs_total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string reply = http_get(port_, c.path);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_EQ(header_of(reply, "Content-Type"), c.type);
    EXPECT_EQ(header_of(reply, "Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ(header_of(reply, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(header_of(reply, "Cache-Control"), c.cache);
    EXPECT_NE(body_of(reply).find(c.body_has), std::string::npos);
    // HEAD must give the same status as GET for every path in the table, the data paths included.
    const std::string head = http_get(port_, c.path, "HEAD");
    EXPECT_EQ(status_of(head), 200);
    EXPECT_EQ(body_of(head), "") << "HEAD has no body";
  }
  HttpClient events(port_);
  // The event stream has no end of its own, so it is tested outside the table and read only as far
  // as its first line event.
  events.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(events.read_until("event: line"));
  EXPECT_EQ(header_of(events.received(), "Content-Type"), "text/event-stream");
  EXPECT_EQ(header_of(events.received(), "Cache-Control"), "no-store");
  EXPECT_EQ(header_of(events.received(), "Content-Security-Policy"), "default-src 'self'");
}

// The second epoch holds a position in its own fields but none in its facts. It must count as an
// epoch, yet add no position, no track point and no 3D fix.
TEST_F(WebServerTest, TheFactsTheDaemonCheckedAreShownNotTheEpochsOwn) {
  auto c = open_stream();
  good_epoch(1);
  good_epoch(2, true);  // a stale 81 paired with a later 82
  // Waiting for the second epoch on the stream shows that the server has taken both before the
  // state is asked for. The comma after the 2 keeps the match from stopping at a number such as
  // 20.
  ASSERT_TRUE(c->read_until("\"seq\":2,"));
  const json state = json::parse(body_of(http_get(port_, "/state")));
  EXPECT_EQ(state["epoch"]["fix"], "none");
  EXPECT_TRUE(state["epoch"]["lat_deg"].is_null());
  EXPECT_EQ(json::parse(body_of(http_get(port_, "/track")))["points"], 1) << "no point for it";
  EXPECT_EQ(metric("qxd_fixes_total{kind=\"3d\"}"), "1");
}

TEST_F(WebServerTest, OnlyTheFixedPathsAndMethodsAreAnswered) {
  // Parent steps, plain and percent-encoded, doubled or trailing slashes and near misses of real
  // names must all fail alike: a path is served only when it matches a known one.
  for (const char* path :
       {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
        "/..%2f..%2fetc%2fpasswd", "//etc/passwd", "/app.js/..", "/index.html", "/state/",
        "/web/app.js", "/%00", "/etc/passwd"}) {
    SCOPED_TRACE(path);
    const std::string reply = http_get(port_, path);
    EXPECT_EQ(status_of(reply), 404);
    // A passwd file would contain this text, so its absence shows that no file content came along
    // with the 404.
    EXPECT_EQ(body_of(reply).find("root:"), std::string::npos);
  }
  // The path is a valid one, so the method alone causes the refusal, and a 405 has to name the
  // permitted methods in Allow.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"}) {
    SCOPED_TRACE(method);
    const std::string reply = http_get(port_, "/state", method, "Content-Length: 3\r\n");
    EXPECT_EQ(status_of(reply), 405);
    EXPECT_EQ(header_of(reply, "Allow"), "GET, HEAD");
  }
  EXPECT_EQ(status_of(http_get(port_, "/state?x=1")), 200) << "a query changes nothing";
}

TEST_F(WebServerTest, RequestLinesAndHeadersAreBounded) {
  // With its slash the path alone is 101 bytes over the limit. An overlong request line gives 414,
  // overlong headers give 431.
  std::string long_path(WebServer::kRequestLimit + 101, 'a');
  long_path[0] = '/';
  EXPECT_EQ(status_of(http_get(port_, long_path)), 414);
  std::string big_header = "X-Filler: ";
  big_header.append(WebServer::kRequestLimit + 100, 'b').append("\r\n");
  EXPECT_EQ(status_of(http_get(port_, "/state", "GET", big_header)), 431);
  std::string many;
  // No single header is long here, but together they make 11,890 bytes (10 of 28, 90 of 29 and 300
  // of 30), so the sum is what must be bounded.
  for (int i = 0; i < 400; ++i) many += "X-H" + std::to_string(i) + ": " + std::string(20, 'c') + "\r\n";
  EXPECT_EQ(status_of(http_get(port_, "/state", "GET", many)), 431) << "many small headers";
  const std::string huge = "X-Filler: " + std::string(100000, 'e') + "\r\n";
  EXPECT_EQ(status_of(http_get(port_, "/state", "GET", huge)), 431) << "beyond the memory";
  // The other side of the bound: one header line of 7,012 bytes, ending included, is still
  // accepted.
  const std::string fits = "X-Filler: " + std::string(7000, 'd') + "\r\n";
  EXPECT_EQ(status_of(http_get(port_, "/state", "GET", fits)), 200);
}

TEST_F(WebServerTest, EachEpochAndLineChangeReachesEveryStreamInOrder) {
  auto a = open_stream();
  auto b = open_stream();
  // A new stream is told the line's state before any epoch exists, so the age is null. The exact
  // text can be compared because this JSON library sorts object keys by name.
  ASSERT_TRUE(a->read_until("event: line\ndata: {\"epoch_age_s\":null,\"line\":\"up\"}\n\n"));
  for (int s = 0; s < 3; ++s) good_epoch(100 + s);
  for (auto* c : {a.get(), b.get()}) {
    // The third epoch is awaited first, so the order checks below work on text that already holds
    // all three.
    ASSERT_TRUE(c->read_until("\"seq\":3"));
    const std::string& got = c->received();
    const std::size_t first = got.find("event: epoch\ndata: {");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(got.find("\"seq\":1"), got.find("\"seq\":2"));
    EXPECT_LT(got.find("\"seq\":2"), got.find("\"seq\":3"));
    // The third epoch was made for second 102 of the day, which is 00:01:42.
    EXPECT_NE(got.find("\"utc\":\"2026-03-01T00:01:42Z\""), std::string::npos);
  }
  feed_.line_lost(std::chrono::steady_clock::now());
  ASSERT_TRUE(a->read_until("\"line\":\"lost\""));
  // The numbering goes on across the loss: this is epoch 4, and second 110 gives the 00:01:50
  // checked below.
  good_epoch(110);
  ASSERT_TRUE(a->read_until("\"line\":\"up\"}\n\n")) << "back with the next good frame";
  ASSERT_TRUE(a->read_until("\"seq\":4"));
  // A stream opened now starts with the state: the line and the latest epoch.
  auto late = open_stream();
  ASSERT_TRUE(late->read_until("event: state\ndata: "));
  ASSERT_TRUE(late->read_until("\"seq\":4"));
  const json state = json::parse(body_of(http_get(port_, "/state")));
  EXPECT_EQ(state["line"], "up");
  EXPECT_EQ(state["epoch"]["seq"], 4);
  EXPECT_EQ(state["epoch"]["utc"], "2026-03-01T00:01:50Z");
}

TEST_F(WebServerTest, ASilentLineIsSaidLostByItself) {
  auto c = open_stream();
  // The epoch sets the silence limit, three seconds for this one, so the wait below really lasts
  // about that long.
  good_epoch(1);
  ASSERT_TRUE(c->read_until("\"seq\":1"));
  // No more frames: the server says so on its own once the silence is long enough.
  ASSERT_TRUE(c->read_until("\"line\":\"lost\""));
  EXPECT_EQ(json::parse(body_of(http_get(port_, "/state")))["line"], "lost");
}

TEST_F(WebServerTest, StreamsBeyondTheLimitGet503AndAFreedPlaceIsTakenAgain) {
  // The clients are kept in the vector so that their connections stay open and hold their places
  // until one is popped.
  std::vector<std::unique_ptr<HttpClient>> streams;
  for (unsigned i = 0; i < WebServer::kMaxStreams; ++i) {
    streams.push_back(open_stream());
    ASSERT_EQ(status_of(streams.back()->received()), 200) << i;
  }
  auto refused = open_stream();
  EXPECT_EQ(status_of(refused->received()), 503);
  EXPECT_EQ(status_of(http_get(port_, "/state")), 200) << "other requests still served";
  streams.pop_back();
  good_epoch(1);  // the closed stream is found when it is resumed
  // Without this wait the new stream could arrive before the server has noticed the closed one,
  // and be refused with 503.
  ASSERT_TRUE(wait_for_streams(WebServer::kMaxStreams - 1));
  auto again = open_stream();
  EXPECT_EQ(status_of(again->received()), 200);
  good_epoch(2);
  // An old stream and the new one must both get the epoch, so the refusal and the reuse of a place
  // left the others intact.
  EXPECT_TRUE(streams.front()->read_until("\"seq\":2"));
  EXPECT_TRUE(again->read_until("\"seq\":2"));
}

TEST_F(WebServerTest, AClientThatStopsReadingIsDroppedWhileTheOthersGetEveryEvent) {
  auto reader = open_stream();
  // The small receive buffer makes the connection fill after fewer epochs.
  auto stuck = open_stream(4096);  // never read from again
  ASSERT_TRUE(wait_for_streams(2));
  int seq = 0;
  bool dropped = false;
  // Each epoch is waited for at the reader, so none is lost to pace: the reader must see them
  // all, while the stuck client's socket fills and it falls behind by the backlog.
  while (!dropped && seq < 20000) {
    good_epoch(seq % 86400);
    ++seq;
    // seq was raised first because the server numbers epochs from 1.
    ASSERT_TRUE(reader->read_until("\"seq\":" + std::to_string(seq) + ",")) << seq;
    // A metrics request per epoch would slow the loop, so the drop is looked for at every
    // hundredth and may be noticed up to a hundred epochs late.
    if (seq % 100 == 0) dropped = metric("qxd_clients") == "1";
    reader->forget();  // the next wait looks at what comes next
  }
  EXPECT_TRUE(dropped) << "after " << seq << " epochs";
  // What was already buffered can still be read; the point is that an end follows it.
  EXPECT_TRUE(stuck->read_to_end()) << "the stuck client's connection is closed";
}

TEST_F(WebServerTest, GarbageAndAHalfRequestNeitherStopNorBlockTheServer) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string garbage(10 * 1024 * 1024, '\0');
  for (char& ch : garbage) ch = static_cast<char>(random());
  HttpClient noisy(port_);
  noisy.send(garbage);  // the server answers and closes long before the end
  EXPECT_TRUE(noisy.read_to_end());
  // Which bound the noise hits first depends on its bytes, so several refusals are accepted, but
  // no success.
  const int status = status_of(noisy.received());
  EXPECT_TRUE(status == 0 || status == 400 || status == 414 || status == 431) << status;

  HttpClient slow(port_);
  // The header line and the blank line after it are never sent, so the request stays incomplete
  // and must get no 200.
  slow.send("GET /state HTTP/1.1\r\nHost: localhost\r\nX-Slow: ");
  EXPECT_EQ(status_of(http_get(port_, "/state")), 200) << "others are served meanwhile";
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_TRUE(slow.read_to_end()) << "a request without progress is closed";
  // The second of slack is needed because the clock is read after the half request was sent and
  // another one served, when the server's timeout was already running.
  EXPECT_GE(std::chrono::steady_clock::now() - sent, WebServer::kTimeout - std::chrono::seconds(1));
  EXPECT_EQ(slow.received().find("200 OK"), std::string::npos);
}

TEST(WebListenAddress, LoopbackUnlessAnotherAddressIsNamed) {
  struct Case {
    const char* text;
    const char* bound;  // null: refused
  };
  // A bare port binds loopback, and other interfaces must be named by a numeric address. IPv6
  // needs brackets, since in "::1:8080" the port cannot be told from the address. Host names, an
  // empty port, trailing characters and ports above 65535 are refused.
  const Case cases[] = {
      {"8080", "127.0.0.1:8080"},     {"0.0.0.0:80", "0.0.0.0:80"},
      {"192.0.2.7:8080", "192.0.2.7:8080"}, {"[::1]:8080", "[::1]:8080"},
      {"[::]:9", "[::]:9"},           {"65535", "127.0.0.1:65535"},
      {"65536", nullptr},             {"-1", nullptr},
      {"", nullptr},                  {":8080", nullptr},
      {"localhost:8080", nullptr},    {"::1:8080", nullptr},
      {"127.0.0.1:", nullptr},        {"127.0.0.1:80x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto where = parse_listen_address(c.text, error);
    if (c.bound == nullptr) {
      EXPECT_FALSE(where);
      // A refusal must also leave words for the user in error.
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_TRUE(where) << error;
      EXPECT_EQ(address_text(reinterpret_cast<const sockaddr*>(&where->address)), c.bound);
    }
  }
}

}  // namespace
}  // namespace qx::qxd
