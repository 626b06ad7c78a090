// The built qxd's web view with rxsim as the receiver: what a browser or a scraper meets. The
// state and the events against rxsim's place, time and satellites (those of the NMEA that the
// same qxd writes on standard output), one event a second, a lost line and its recovery, the
// page's files, the stream limit, a client that never reads, abuse of the socket, and where it
// listens.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"
#include "http_client.h"
#include "scratch_dir.h"


namespace qx::qxd {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::HttpClient;
using test::body_of;
using test::http_get;
using test::status_of;
using qx::test::ScratchDir;

// A program with its standard output and error in files; killed when the test lets it go.
class Child : public qx::test::ChildProcess {
 public:
  Child(const std::string& program, std::vector<std::string> args, const std::string& out,
        const std::string& err)
      : ChildProcess(program, std::move(args), out, err) {}
};

// The deadline is fixed on entry and the condition is tested before it, so a condition that
// already holds succeeds at once. The clock is read only between calls: a condition that itself
// blocks, as the one in fixes() does, can run past the deadline.
bool wait_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + test::kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The epoch events of a stream's text, in order.
std::vector<json> epochs_in(const std::string& text) {
  std::vector<json> out;
  const std::string mark = "event: epoch\ndata: ";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    const std::size_t end = text.find("\n\n", from);
    // The text may end in the middle of an event. Without its closing blank line the JSON may be
    // cut short and parsing it would throw, so it is left for a later call with more text.
    if (end == std::string::npos) break;
    out.push_back(json::parse(text.substr(from, end - from)));
  }
  return out;
}

// rxsim at a place and time of the test's, qxd on its link with the web view on a port the
// system chose and the NMEA on standard output.
class WebRunTest : public ::testing::Test {
 protected:
  static constexpr const char* kStart = "2026-03-01T12:00:00Z";

  // The order matters: qxd is given the link as its device, so the link has to exist before qxd
  // starts, and the port is known only once qxd has reported it on standard error.
  void SetUp() override {
    start_rxsim();
    ASSERT_TRUE(wait_until([&] { return std::filesystem::is_symlink(dir_ / "com1"); }));
    qxd_ = std::make_unique<Child>(QXD_BINARY,
                                   // A week floor below the simulated 2026 keeps its dates.
                                   std::vector<std::string>{"--device", dir_ / "com1", "--http",
                                                            "0", "--stdout", "--week-floor",
                                                            "2026-01-01"},
                                   dir_ / "qxd.out", dir_ / "qxd.err");
    const std::string said = "web view on http://127.0.0.1:";
    ASSERT_TRUE(wait_until([&] { return qxd_->err().find(said) != std::string::npos; }))
        << qxd_->err();
    const std::string err = qxd_->err();
    // stoi stops at the first character that is not a digit, so whatever follows the port in the
    // message does no harm.
    port_ = static_cast<std::uint16_t>(std::stoi(err.substr(err.find(said) + said.size())));
  }

  // Also called in mid-test to bring the receiver back: the link has the same path each time, so a
  // qxd that is already running finds it where it was. The simulated time begins again at kStart.
  void start_rxsim() {
    rxsim_ = std::make_unique<Child>(
        RXSIM_BINARY,
        std::vector<std::string>{"--link", dir_ / "com1", "--lat", "-22.9068", "--lon",
                                 "-43.1729", "--alt", "11", "--time", kStart},
        dir_ / "rxsim.out", dir_ / "rxsim.err");
  }

  // Returns once the response headers are in, without checking the status: a refused stream comes
  // back like an accepted one, and the caller tells them apart by the status in received().
  std::unique_ptr<HttpClient> open_stream() {
    auto c = std::make_unique<HttpClient>(port_);
    c->send("GET /events HTTP/1.0\r\n\r\n");
    c->read_until("\r\n\r\n");
    return c;
  }

  // Reads the stream until it holds `count` epochs with a 3D fix.
  static std::vector<json> fixes(HttpClient& stream, std::size_t count) {
    std::vector<json> out;
    wait_until([&] {
      stream.read_until("\n\n");
      // Each pass parses the whole received text again, so what the last pass collected must go or
      // every epoch would be counted twice.
      out.clear();
      for (json& e : epochs_in(stream.received())) {
        if (e["fix"] == "3d") out.push_back(std::move(e));
      }
      // Waits for the next epoch by its number: with two epochs held it looks for "seq":3, in the
      // stream. The comma keeps 1 from matching 10.
      if (out.size() < count) stream.read_until("\"seq\":" + std::to_string(epochs_in(stream.received()).size() + 1) + ",");
      return out.size() >= count;
    });
    return out;
  }

  // Declared before the children so that it is destroyed after them: both processes are gone
  // before the directory with their link and output files is.
  ScratchDir dir_{"qxd-web"};
  std::unique_ptr<Child> rxsim_;
  std::unique_ptr<Child> qxd_;
  std::uint16_t port_ = 0;
};

TEST_F(WebRunTest, StateAndEventsAreRxsimsPlaceTimeAndSatellitesOneASecond) {
  auto stream = open_stream();
  const std::vector<json> got = fixes(*stream, 3);
  ASSERT_GE(got.size(), 3u) << stream->received();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const json& e = got[i];
    SCOPED_TRACE(e.dump());
    EXPECT_DOUBLE_EQ(e["lat_deg"].get<double>(), -22.9068);
    EXPECT_DOUBLE_EQ(e["lon_deg"].get<double>(), -43.1729);
    EXPECT_DOUBLE_EQ(e["alt_m"].get<double>(), 11.0);
    EXPECT_DOUBLE_EQ(e["speed_mps"].get<double>(), 0.0);
    EXPECT_TRUE(e["utc"].get<std::string>().starts_with("2026-03-01T12:0"));
    if (i > 0) {
      EXPECT_EQ(e["seq"], got[i - 1]["seq"].get<int>() + 1) << "one event an epoch";
      const std::string a = got[i - 1]["utc"], b = e["utc"];
      // Characters 17 and 18 of "2026-03-01T12:00:07Z" are the seconds, here 07.
      EXPECT_EQ(std::stoi(b.substr(17, 2)) - std::stoi(a.substr(17, 2)), 1) << "a second apart";
    }
    // The same epoch in the NMEA: its GSV satellites are the tracked channels.
    const std::string hhmmss = e["utc"].get<std::string>().substr(11, 8);
    // A UTC time of 12:00:07 gives the tag "$GPGGA,120007", which picks out the sentences of this
    // same second.
    const std::string tag = "$GPGGA," + hhmmss.substr(0, 2) + hhmmss.substr(3, 2) + hhmmss.substr(6, 2);
    // qxd's output file grows while the test reads it, so the slice is taken only when the ZDA
    // that ends it is there. While the GGA is missing, the inner find gives npos, the outer search
    // from npos fails too, and the wait goes on.
    ASSERT_TRUE(wait_until([&] { return qxd_->out().find("$GPZDA", qxd_->out().find(tag)) != std::string::npos; }));
    const std::string nmea = qxd_->out();
    const std::size_t from = nmea.find(tag);
    const std::string sentences = nmea.substr(from, nmea.find("$GPZDA", from) - from);
    std::vector<std::string> in_view;
    for (std::size_t at = sentences.find("$GPGSV"); at != std::string::npos;
         at = sentences.find("$GPGSV", at + 1)) {
      std::vector<std::string> fields;
      std::stringstream line(sentences.substr(at, sentences.find('*', at) - at));
      // The text was cut before the '*', so the checksum does not stick to the last field. getline
      // yields no field after a trailing comma, so an empty last signal strength is simply absent.
      for (std::string f; std::getline(line, f, ',');) fields.push_back(f);
      // Satellites start at field 4 in groups of four: number, elevation, azimuth, signal
      // strength. Only the first three are required, so a last group without a strength still
      // counts: with 19 fields, k = 16 passes because 18 < 19.
      for (std::size_t k = 4; k + 2 < fields.size(); k += 4) {
        in_view.push_back(fields[k] + "/" + fields[k + 1] + "/" + fields[k + 2]);
      }
    }
    std::vector<std::string> tracked;
    for (const json& c : e["channels"]) {
      if (!c["tracked"].get<bool>()) continue;
      char text[32];
      // Written with the zero padding of GSV fields so the two lists compare as text: satellite 5
      // at elevation 7 and azimuth 90 becomes "05/07/090".
      std::snprintf(text, sizeof text, "%02d/%02d/%03ld", c["prn"].get<int>(),
                    c["elevation_deg"].get<int>(), std::lround(c["azimuth_deg"].get<double>()));
      tracked.push_back(text);
    }
    // Vector equality compares order as well: the channels must come in the same sequence as the
    // satellites in the GSV sentences.
    EXPECT_EQ(tracked, in_view);
    EXPECT_EQ(e["sats_tracked"], tracked.size());
  }
  const json state = json::parse(body_of(http_get(port_, "/state")));
  EXPECT_EQ(state["line"], "up");
  EXPECT_DOUBLE_EQ(state["epoch"]["lat_deg"].get<double>(), -22.9068);
  // Not an exact match, since more epochs may have come in between the last stream read and this
  // request.
  EXPECT_GE(state["epoch"]["seq"].get<int>(), got.back()["seq"].get<int>());
  const json track = json::parse(body_of(http_get(port_, "/track")));
  EXPECT_GE(track["points"].get<int>(), 3);
  EXPECT_DOUBLE_EQ(track["lon_deg"].back().get<double>(), -43.1729);
}

TEST_F(WebRunTest, ALostLineIsSaidAtOnceAndTheRecoveryWithTheNextFrame) {
  auto stream = open_stream();
  ASSERT_TRUE(stream->read_until("event: epoch"));
  rxsim_->stop();  // its pty closes under qxd
  ASSERT_TRUE(stream->read_until("\"line\":\"lost\"")) << stream->received();
  // Drops the text from before the loss, so the waits below are met by what arrives after it and
  // not by an earlier epoch.
  stream->forget();
  start_rxsim();
  ASSERT_TRUE(stream->read_until("\"line\":\"up\"")) << qxd_->err();
  EXPECT_TRUE(stream->read_until("event: epoch"));
  // The newlines on both sides pin the whole line, so a count of 10 or a comment line naming the
  // metric would not match.
  EXPECT_NE(body_of(http_get(port_, "/metrics")).find("\nqxd_line_losses_total 1\n"),
            std::string::npos);
}

TEST_F(WebRunTest, ServesThePageWithItsContentTypes) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8"},           {"/app.js", "text/javascript; charset=utf-8"},
      {"/app.css", "text/css; charset=utf-8"},     {"/favicon.svg", "image/svg+xml"},
      {"/state", "application/json"},              {"/track", "application/json"},
      {"/metrics", "text/plain; version=0.0.4; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string reply = http_get(port_, c.path);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_EQ(test::header_of(reply, "Content-Type"), c.type);
    EXPECT_EQ(test::header_of(reply, "Content-Security-Policy"), "default-src 'self'");
  }
}

TEST_F(WebRunTest, ListensOnLoopbackOnly) {
  // ss: state, queues, then the local address of each listening socket on the port.
  FILE* ss = ::popen(("ss -ltnH 'sport = :" + std::to_string(port_) + "'").c_str(), "r");
  ASSERT_NE(ss, nullptr);
  std::vector<std::string> local;
  char line[512];
  while (std::fgets(line, sizeof line, ss) != nullptr) {
    std::stringstream fields(line);
    std::string state, recv_q, send_q, address;
    fields >> state >> recv_q >> send_q >> address;
    local.push_back(address);
  }
  ::pclose(ss);
  // Comparing the whole list catches a second listener on another address, and also an empty list,
  // which is what a failed ss command would leave.
  EXPECT_EQ(local, std::vector<std::string>{"127.0.0.1:" + std::to_string(port_)});
}

TEST_F(WebRunTest, SixtyFiveClientsAndOneThatNeverReads) {
  std::vector<std::unique_ptr<HttpClient>> streams;
  // Opened one after another, each with its headers read before the next, and all kept open, so
  // the 65th asks while the other 64 are still connected.
  for (int i = 0; i < 65; ++i) streams.push_back(open_stream());
  int ok = 0, refused = 0;
  for (const auto& s : streams) {
    ok += status_of(s->received()) == 200 ? 1 : 0;
    refused += status_of(s->received()) == 503 ? 1 : 0;
  }
  EXPECT_EQ(ok, 64);
  EXPECT_EQ(refused, 1);
  // The first never reads again; every other gets every epoch of the next few, in order.
  ASSERT_TRUE(streams[1]->read_until("event: epoch"));
  // The numbers to wait for are relative to the first epoch this stream got: if that was 5, every
  // accepted stream from index 1 on must reach 8.
  const int first = epochs_in(streams[1]->received()).front()["seq"];
  for (std::size_t i = 1; i < streams.size(); ++i) {
    if (status_of(streams[i]->received()) != 200) continue;
    SCOPED_TRACE(i);
    ASSERT_TRUE(streams[i]->read_until("\"seq\":" + std::to_string(first + 3) + ","));
    const std::vector<json> got = epochs_in(streams[i]->received());
    // Steps of exactly one show that the client that stopped reading cost the others no epoch and
    // caused no repeats.
    for (std::size_t k = 1; k < got.size(); ++k) EXPECT_EQ(got[k]["seq"], got[k - 1]["seq"].get<int>() + 1);
  }
}

TEST_F(WebRunTest, GarbageAHalfRequestAndPathsOutsideThePage) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(11);
  std::string garbage(10 * 1024 * 1024, '\0');
  for (char& ch : garbage) ch = static_cast<char>(random());
  HttpClient noisy(port_);
  noisy.send(garbage);
  EXPECT_TRUE(noisy.read_to_end());
  HttpClient slow(port_);
  // No blank line ends the headers, so this request stays incomplete while the ones below are
  // served. Its end is checked last.
  slow.send("GET / HTTP/1.1\r\nHost: local");
  for (const char* path : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                           "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd", "/..%2F..%2Fetc%2Fpasswd"}) {
    SCOPED_TRACE(path);
    const std::string reply = http_get(port_, path);
    // The same climb out of the page's directory in four spellings: plain dots, encoded dots in
    // both cases, and encoded slashes.
    EXPECT_EQ(status_of(reply), 404);
    EXPECT_EQ(reply.find("root:"), std::string::npos);
  }
  auto stream = open_stream();
  EXPECT_TRUE(stream->read_until("event: epoch")) << "the daemon serves on";
  EXPECT_TRUE(slow.read_to_end()) << "the half request is closed";
  // Status 0 here means that the connection ended without an HTTP status line, not with an error
  // reply.
  EXPECT_EQ(status_of(slow.received()), 0);
}

}  // namespace
}  // namespace qx::qxd
