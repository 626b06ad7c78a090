// The daemon driven pass by pass: a fake receiver line, a real pty whose other end the test
// opens as a host would, and a clock of the test's own for the reopen pacing.
#include "daemon.h"
#include "nmea_outputs.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "crafted_logs.h"
#include "epoch_pairing.h"
#include "fake_serial_port.h"
#include "linked_pty.h"
#include "pty_host.h"
#include "receiver_frames.h"
#include "sentences.h"
#include "signals.h"

namespace qx::qxd {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Host;

// What the library makes of these frames, fed from a fresh epoch: the daemon must pass exactly
// this on.
std::string sentences_of(Epoch& epoch, const Bytes& stream) {
  std::string text;
  std::size_t at = 0;
  while (at + 4 <= stream.size()) {
    const std::size_t total = (static_cast<std::size_t>(stream[at + 2]) << 8 | stream[at + 3]) + 4;
    if (add_to_epoch(epoch, std::span(stream).subspan(at, total))) text += nmea::sentences(epoch);
    at += total;
  }
  return text;
}

// Everything that arrives until there are `size` bytes (or nothing more comes for a while).
std::string read_until(const Host& host, std::size_t size) {
  std::string got;
  char chunk[4096];
  while (got.size() < size) {
    pollfd p{host.fd(), POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = ::read(host.fd(), chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

Bytes setup_requests() {
  Bytes sent;
  for (std::uint8_t sub : {0, 1}) {
    CommandFrame f = message_request(0x85, sub);
    store_checksum(f);
    sent.insert(sent.end(), f.span().begin(), f.span().end());
  }
  return sent;
}

class DaemonTest : public ::testing::Test {
 protected:
  static SerialSettings settings() {
    SerialSettings s;
    s.baud = 9600;
    return s;
  }
  void feed(const Bytes& bytes) { port.feed(bytes); }
  void steps(int count = 3) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(daemon.step());
  }

  FakeSerialPort port;
  LinkedPty pty{std::nullopt};
  NmeaPtyOutput pty_output{pty, [this] { return now; }};
  std::ostringstream log;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  DaemonParts parts{port, settings(), "/dev/ttyS0", {&pty_output}, log, [this] { return now; }};
  Daemon daemon{parts};
};

TEST_F(DaemonTest, AStreamOfFramesBecomesTheSentencesOnThePtyAndStdout) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  StdoutOutput to_pipe(pipe_fds[1], log, nullptr);
  DaemonParts both = parts;
  both.outputs.push_back(&to_pipe);
  Daemon two_outputs(both);
  Host host(pty.path());

  two_outputs.start();
  EXPECT_EQ(port.sent(), setup_requests());

  // Garbage, a second, a second whose 83 is damaged (no epoch), a second split across passes.
  const Bytes first = test::second_of(45296);
  Bytes damaged = test::second_of(45297);
  damaged[50 + 16 + 20] ^= 0x40;  // inside the 83
  const Bytes third = test::second_of(45298);
  port.feed({'x', 'y', '$', 0x00});
  port.feed(first);
  port.feed(damaged);
  port.feed(std::span(third).first(100));
  ASSERT_TRUE(two_outputs.step());
  port.feed(std::span(third).subspan(100));
  ASSERT_TRUE(two_outputs.step());

  Epoch epoch;
  Bytes valid = first;
  valid.insert(valid.end(), third.begin(), third.end());
  const std::string expected = sentences_of(epoch, valid);
  const std::string got = host.read_all();
  EXPECT_EQ(got, expected);
  EXPECT_EQ(two_outputs.epochs(), 2U);
  EXPECT_TRUE(got.starts_with(
      test::sentence("GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,")))
      << got;
  EXPECT_NE(got.find(test::sentence(
                "GPRMC,123458.00,A,2254.40800,S,04310.37400,W,6.64,359.90,010326,,,A")),
            std::string::npos)
      << got;

  ::close(pipe_fds[1]);
  std::string piped;
  char chunk[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) piped.append(chunk, n);
  ::close(pipe_fds[0]);
  EXPECT_EQ(piped, expected);
  EXPECT_EQ(log.str(), "");
}

// The crafted logs of the export rules, second by second on the line: the daemon writes what
// rawconv writes of the same frames (one pass of the epoch library, the pairing check's offset
// learnt as it goes), and the sentences the table names.
TEST_F(DaemonTest, CraftedLogsGiveTheSentencesOfTheFiles) {
  for (const qx::test::CraftedLog& crafted : qx::test::crafted_logs()) {
    SCOPED_TRACE(crafted.legend);
    FakeSerialPort line;
    LinkedPty crafted_pty{std::nullopt};
    NmeaPtyOutput output{crafted_pty, [this] { return now; }};
    std::ostringstream said;
    DaemonParts live_parts{line, settings(), "/dev/ttyS0", {&output}, said, [this] { return now; }};
    Daemon live{live_parts};
    Host host(crafted_pty.path());
    live.start();

    Epoch epoch;
    PairingCheck pairing;
    std::string expected;
    std::string got;
    for (const qx::test::CraftedSecond& second : crafted.seconds) {
      const qx::test::Bytes frames = qx::test::crafted_stream({second});
      for (std::size_t at = 0; at < frames.size();) {
        const std::size_t total = (std::size_t{frames[at + 2]} << 8 | frames[at + 3]) + 4;
        const std::span frame = std::span(frames).subspan(at, total);
        if (add_to_epoch(epoch, frame)) {
          char text[nmea::kMaxEpochSentences];
          const char* end = nmea::write_sentences(epoch, checked_facts(pairing, epoch), text);
          expected.append(text, static_cast<std::size_t>(end - text));
        }
        at += total;
      }
      line.feed(Bytes(frames.begin(), frames.end()));
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(live.step());
      got += read_until(host, expected.size() - got.size());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(qx::test::bodies_of(got, "GPGGA"), crafted.gga);
    for (const std::string& other : crafted.others) {
      const std::vector<std::string> written = qx::test::bodies_of(got, other.substr(0, 5));
      EXPECT_NE(std::find(written.begin(), written.end(), other), written.end()) << other;
    }
  }
}

TEST_F(DaemonTest, WithoutAHostNothingIsKeptForLater) {
  daemon.start();
  feed(test::second_of(45296));
  steps();
  Host host(pty.path());
  feed(test::second_of(45297));
  steps();
  const std::string got = host.read_all();
  EXPECT_TRUE(got.starts_with("$GPGGA,123457.00,")) << got;
  EXPECT_EQ(got.find("123456.00"), std::string::npos) << got;
  EXPECT_EQ(daemon.epochs(), 2U);
}

TEST_F(DaemonTest, ProbeBytesFromTheHostAreReadAndIgnored) {
  Host host(pty.path());
  daemon.start();
  // gpsd-like probes, far more than the pty holds: a daemon that did not read them would leave
  // the host's writes refused.
  const std::string probes = "?WATCH={\"enable\":true,\"nmea\":true};\r\n$PUBX,00*33\r\n\xB5\x62\x06\x00";
  std::size_t written = 0;
  constexpr std::size_t kTotal = 256 * 1024;
  for (int round = 0; written < kTotal && round < 20000; ++round) {
    const std::size_t want = std::min(probes.size(), kTotal - written);
    const ssize_t n = ::write(host.fd(), probes.data(), want);
    if (n > 0) written += static_cast<std::size_t>(n);
    if (n < 0) daemon.wait(-1, 20);
    ASSERT_TRUE(daemon.step());
  }
  EXPECT_EQ(written, kTotal);
  for (int round = 0; pty_output.bytes_discarded() < kTotal && round < 100; ++round) {
    daemon.wait(-1, 20);
    daemon.step();
  }
  EXPECT_EQ(pty_output.bytes_discarded(), kTotal);

  feed(test::second_of(45296));
  steps();
  Epoch epoch;
  EXPECT_EQ(host.read_all(), sentences_of(epoch, test::second_of(45296)));  // no echo, no probe
  EXPECT_EQ(port.sent(), setup_requests());  // nothing went on to the receiver
}

TEST_F(DaemonTest, AHostIsFoundWithinASecondOnALineThatClosesNoEpoch) {
  daemon.start();
  steps();
  Host host(pty.path());
  const std::string probe = "?WATCH={\"enable\":true};\r\n";
  ASSERT_EQ(::write(host.fd(), probe.data(), probe.size()), static_cast<ssize_t>(probe.size()));
  std::this_thread::sleep_for(50ms);
  feed(test::msg81(1));  // fixes without tracking messages: no epoch, no sentences
  steps();
  EXPECT_EQ(pty_output.bytes_discarded(), 0U);
  now += 1s;
  feed(test::msg82(1));
  for (int round = 0; round < 20 && pty_output.bytes_discarded() < probe.size(); ++round) {
    ASSERT_TRUE(daemon.step());  // passes without a wait that could time out: the line is busy
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(pty_output.bytes_discarded(), probe.size());
  EXPECT_TRUE(pty_output.host_known());
}

TEST_F(DaemonTest, ALostLineIsReopenedOnceASecondOnTheSamePty) {
  Host host(pty.path());
  const std::string pts = pty.path();
  daemon.start();
  feed(test::second_of(45296));
  steps();
  EXPECT_TRUE(host.read_all().starts_with("$GPGGA,123456.00,"));

  // An 81 and an 82, then the line goes.
  const Bytes half = test::second_of(45297);
  feed(Bytes(half.begin(), half.begin() + 50 + 16));
  port.lose_line(EIO);
  steps();
  const std::string lost =
      "qxd: lost the receiver's line /dev/ttyS0 (Input/output error); trying again every second\n";
  EXPECT_EQ(log.str(), lost);
  EXPECT_FALSE(daemon.line_up());
  EXPECT_EQ(port.open_count(), 1);

  now += 500ms;
  steps();
  EXPECT_EQ(port.open_count(), 1);  // not within the second
  now += 500ms;
  port.fail_next_open(ENOENT);
  steps();
  EXPECT_EQ(port.open_count(), 2);
  now += 999ms;
  steps();
  EXPECT_EQ(port.open_count(), 2);
  now += 1ms;
  port.clear_sent();
  steps();
  EXPECT_EQ(port.open_count(), 3);
  EXPECT_TRUE(daemon.line_up());
  EXPECT_EQ(port.sent(), setup_requests());  // asked again: the receiver may have restarted
  EXPECT_EQ(log.str(), lost);                // the failed reopen is the same loss; no bytes yet

  // The 83 that follows does not close an epoch with the 81 and 82 from before the loss.
  feed(test::msg83());
  steps();
  EXPECT_EQ(log.str(), lost + "qxd: the receiver's line /dev/ttyS0 is back\n");
  EXPECT_EQ(host.read_all(), "");
  feed(test::second_of(45299));
  steps();
  Epoch fresh;
  EXPECT_EQ(host.read_all(), sentences_of(fresh, test::second_of(45299)));
  EXPECT_EQ(pty.path(), pts);
  EXPECT_TRUE(pty.peer_open());
}

TEST_F(DaemonTest, ALineThatDoesNotOpenIsSaidOnceAndTriedEverySecond) {
  port.fail_next_open(ENOENT);
  daemon.start();
  const std::string said =
      "qxd: cannot open the receiver's line /dev/ttyS0: No such file or directory; trying "
      "again every second\n";
  EXPECT_EQ(log.str(), said);
  EXPECT_EQ(port.sent(), Bytes{});
  port.fail_next_open(ENOENT);
  now += 1s;
  steps();
  now += 1s;
  steps();
  EXPECT_EQ(port.open_count(), 3);
  EXPECT_EQ(log.str(), said);
  feed(test::second_of(45296));
  steps();
  EXPECT_EQ(log.str(), said + "qxd: the receiver's line /dev/ttyS0 is back\n");
  EXPECT_EQ(daemon.epochs(), 1U);
}

TEST_F(DaemonTest, ASetupRecordTheReceiverAnnouncesIsAskedFor) {
  daemon.start();
  port.clear_sent();
  Bytes frames = test::announce(1);
  const Bytes other = test::announce(7);  // not a record: nothing
  frames.insert(frames.end(), other.begin(), other.end());
  feed(frames);
  steps();
  CommandFrame request = message_request(0x85, 1);
  store_checksum(request);
  EXPECT_EQ(port.sent(), Bytes(request.span().begin(), request.span().end()));
}

TEST_F(DaemonTest, AHostThatDoesNotReadLosesWholeEpochsNeverPartOfASentence) {
  Host host(pty.path());
  daemon.start();
  for (int s = 0; s < 1000; ++s) {
    feed(test::second_of(s));
    ASSERT_TRUE(daemon.step());
  }
  EXPECT_GT(pty_output.epochs_dropped(), 0U);
  std::string got;
  for (std::string more; !(more = host.read_all()).empty();) {
    got += more;
    daemon.wait(-1, 100);  // room again: the epochs that waited go out
    daemon.step();
  }
  const std::regex line(R"(\$GP(GGA|GSA|GSV|RMC|VTG|ZDA),[^*\r\n]*\*[0-9A-F]{2}\r\n)");
  std::size_t lines = 0;
  for (std::size_t at = 0; at < got.size(); ++lines) {
    const std::size_t end = got.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "cut at the end: " << got.substr(at);
    const std::string one = got.substr(at, end + 2 - at);
    ASSERT_TRUE(std::regex_match(one, line)) << one;
    at = end + 2;
  }
  EXPECT_EQ(lines % 6, 0U) << "an epoch was cut";
  EXPECT_GT(lines, 0U);
}

// An output that keeps what the daemon hands it, and can hold part of a frame for the receiver.
class Recorder final : public Output {
 public:
  void bytes(ByteView piece) override { pieces.emplace_back(piece.begin(), piece.end()); }
  void frame(const FrameEvent& event) override { frames.emplace_back(event.bytes.begin(), event.bytes.end()); }
  void epoch(const EpochEvent& event) override {
    epochs.push_back({test::Bytes(event.fix.begin(), event.fix.end()),
                      test::Bytes(event.time.begin(), event.time.end()),
                      test::Bytes(event.tracking.begin(), event.tracking.end()),
                      event.facts.utc.has_value() ? event.facts.utc->second : -1,
                      frames.size()});
  }
  void line(LineEvent event) override { lines.push_back(event); }
  void serve(short, bool, Transmitter& transmitter) override {
    if (!to_send.empty()) {
      sent_ok = transmitter.send(to_send);
      to_send.clear();
    }
  }
  bool frame_pending() const override { return holding; }

  struct Seen {
    test::Bytes fix, time, tracking;
    int utc_second;
    std::size_t frames_seen;  // when the epoch came
  };
  std::vector<test::Bytes> pieces;
  std::vector<test::Bytes> frames;
  std::vector<Seen> epochs;
  std::vector<LineEvent> lines;
  bool holding = false;
  test::Bytes to_send;
  bool sent_ok = false;
};

// A daemon with the recorder as its only output, started.
struct RecordedDaemon {
  explicit RecordedDaemon(DaemonParts parts) : daemon(with_recorder(std::move(parts))) {
    daemon.start();
  }
  DaemonParts with_recorder(DaemonParts parts) {
    parts.outputs = {&recorder};
    return parts;
  }
  Recorder recorder;
  Daemon daemon;
};

TEST_F(DaemonTest, EachOutputGetsTheBytesInWholePiecesTheFramesTheEpochsAndTheLineState) {
  RecordedDaemon rig(parts);
  Recorder& recorder = rig.recorder;
  Daemon& daemon_r = rig.daemon;

  // Garbage, a damaged frame, a second split inside its 81, a frame cut by the line's loss.
  Bytes damaged = test::msg84(4);
  damaged[7] ^= 0x01;
  const Bytes second = test::second_of(45296);  // 81 82 83 84
  Bytes stream = {'x', '$', 'y'};
  stream.insert(stream.end(), damaged.begin(), damaged.end());
  stream.insert(stream.end(), second.begin(), second.end());
  port.feed(std::span(stream).first(3 + damaged.size() + 20));
  ASSERT_TRUE(daemon_r.step());
  ASSERT_EQ(recorder.pieces.size(), 1U);  // up to where the reader hunts, not into the 81
  EXPECT_EQ(recorder.pieces[0], Bytes(stream.begin(), stream.begin() + 3 + damaged.size()));
  port.feed(std::span(stream).subspan(3 + damaged.size() + 20));
  ASSERT_TRUE(daemon_r.step());
  const Bytes cut(second.begin(), second.begin() + 30);
  feed(cut);
  ASSERT_TRUE(daemon_r.step());
  port.lose_line(EIO);
  ASSERT_TRUE(daemon_r.step());
  now += 1s;
  ASSERT_TRUE(daemon_r.step());
  feed(second);
  ASSERT_TRUE(daemon_r.step());

  Bytes all;
  for (const Bytes& piece : recorder.pieces) all.insert(all.end(), piece.begin(), piece.end());
  Bytes expected = stream;
  expected.insert(expected.end(), cut.begin(), cut.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(all, expected);  // every byte, in order, once
  const std::vector<Bytes> frames = {Bytes(second.begin(), second.begin() + 50),
                                     Bytes(second.begin() + 50, second.begin() + 66),
                                     Bytes(second.begin() + 66, second.begin() + 140),
                                     Bytes(second.begin() + 140, second.end())};
  std::vector<Bytes> twice = frames;
  twice.insert(twice.end(), frames.begin(), frames.end());
  EXPECT_EQ(recorder.frames, twice);
  ASSERT_EQ(recorder.epochs.size(), 2U);
  EXPECT_EQ(recorder.epochs[0].frames_seen, 3U);  // just after its 83
  EXPECT_EQ(recorder.epochs[1].frames_seen, 7U);
  for (const Recorder::Seen& seen : recorder.epochs) {
    EXPECT_EQ(seen.fix, frames[0]);
    EXPECT_EQ(seen.time, frames[1]);
    EXPECT_EQ(seen.tracking, frames[2]);
    EXPECT_EQ(seen.utc_second, 56);
  }
  EXPECT_EQ(recorder.lines, (std::vector<LineEvent>{LineEvent::lost, LineEvent::back}));
}

TEST_F(DaemonTest, ARequestDueWhileAnOutputHoldsPartOfAFrameWaitsForItsEndAtMostASecond) {
  RecordedDaemon rig(parts);
  Recorder& recorder = rig.recorder;
  Daemon& daemon_r = rig.daemon;
  port.clear_sent();

  CommandFrame client = message_request(0x84, 0);
  store_checksum(client);
  const Bytes client_frame(client.span().begin(), client.span().end());
  CommandFrame request = message_request(0x85, 1);
  store_checksum(request);
  const Bytes request_frame(request.span().begin(), request.span().end());

  recorder.holding = true;  // half a client frame has come
  feed(test::announce(1));
  ASSERT_TRUE(daemon_r.step());
  EXPECT_EQ(port.sent(), Bytes{});
  recorder.holding = false;  // its end: the frame goes first, then the request
  recorder.to_send = client_frame;
  ASSERT_TRUE(daemon_r.step());
  EXPECT_TRUE(recorder.sent_ok);
  Bytes both = client_frame;
  both.insert(both.end(), request_frame.begin(), request_frame.end());
  EXPECT_EQ(port.sent(), both);

  port.clear_sent();
  recorder.holding = true;  // a client that never finishes its frame
  feed(test::announce(1));
  ASSERT_TRUE(daemon_r.step());
  now += 999ms;
  ASSERT_TRUE(daemon_r.step());
  EXPECT_EQ(port.sent(), Bytes{});
  now += 1ms;
  ASSERT_TRUE(daemon_r.step());
  EXPECT_EQ(port.sent(), request_frame);

  port.lose_line(EIO);  // a frame for a line that is down is refused
  ASSERT_TRUE(daemon_r.step());
  recorder.to_send = client_frame;
  ASSERT_TRUE(daemon_r.step());
  EXPECT_FALSE(recorder.sent_ok);
}

// A line that wakes its reader only once as many bytes wait as the reader asked for (a tty's
// VMIN): the fake port, with the bytes held back until then.
class ThresholdLine final : public SerialPort {
 public:
  explicit ThresholdLine(FakeSerialPort& port) : port_(port) {}
  // One byte arrives; true when the reader is woken for what waits.
  bool arrive(std::uint8_t byte) {
    held_.push_back(byte);
    if (held_.size() < threshold_) return false;
    port_.feed(held_);
    held_.clear();
    return true;
  }
  std::size_t threshold() const { return threshold_; }

  void open(const SerialSettings& s) override { port_.open(s); }
  void close() override { port_.close(); }
  bool rx_empty() override { return port_.rx_empty(); }
  bool tx_empty() override { return port_.tx_empty(); }
  int read_byte() override { return port_.read_byte(); }
  std::size_t write_block(std::span<const std::uint8_t> b) override { return port_.write_block(b); }
  void flush_rx() override { port_.flush_rx(); }
  int last_error() const override { return port_.last_error(); }
  int poll_fd() const override { return port_.poll_fd(); }
  const SerialSettings& settings() const override { return port_.settings(); }
  void set_wake_threshold(std::size_t bytes) override { threshold_ = std::clamp<std::size_t>(bytes, 1, 255); }

 private:
  FakeSerialPort& port_;
  Bytes held_;
  std::size_t threshold_ = 1;
};

TEST_F(DaemonTest, ALineThatWakesForWholeFramesStillClosesEachEpochAtTheLast83Byte) {
  ThresholdLine line(port);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  StdoutOutput to_pipe(pipe_fds[1], log, nullptr);
  Daemon on_line({line, settings(), "/dev/ttyS0", {&to_pipe}, log, [this] { return now; }});
  on_line.start();

  // Seconds with every message, with 81-83 only, with an 86 (an almanac page, longer than any
  // wait) and stray bytes between frames.
  Bytes stream;
  std::vector<std::size_t> ends_of_83;  // the offset just past each 83 that closes an epoch
  std::vector<std::size_t> frame_ends;  // and past every frame
  const auto add = [&](const Bytes& f) {
    stream.insert(stream.end(), f.begin(), f.end());
    if (f.front() == '$') frame_ends.push_back(stream.size());
  };
  for (int s = 0; s < 12; ++s) {
    add(test::msg81(s));
    add(test::msg82(s));
    if (s == 5) add(test::sealed(test::frame_of(0x86, 1032)));
    if (s == 7) add({'x', '$', 'y'});
    add(test::msg83());
    ends_of_83.push_back(stream.size());
    if (s % 3 != 0) add(test::msg84(4));
    if (s == 9) add(test::announce(1));
  }
  std::size_t wakes = 0;
  std::uint64_t epochs = 0;
  std::uint64_t frames = 0;
  std::vector<std::size_t> closed_at;
  std::vector<std::size_t> frames_at;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (!line.arrive(stream[i])) continue;
    ++wakes;
    ASSERT_TRUE(on_line.step());
    if (on_line.epochs() != epochs) {
      epochs = on_line.epochs();
      closed_at.push_back(i + 1);
    }
    if (on_line.frames() != frames) {
      frames = on_line.frames();
      frames_at.push_back(i + 1);
    }
  }
  EXPECT_EQ(closed_at, ends_of_83);  // each epoch as its 83's last byte came, not later
  EXPECT_EQ(frames_at, frame_ends);  // and every frame, the short ones after an 83 too
  EXPECT_LT(wakes, stream.size() / 10) << "woken for nearly every byte";
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST_F(DaemonTest, AStandardOutputThatFailsEndsTheDaemonAndSaysWhy) {
  ignore_broken_pipe();
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // the reader went away
  StdoutOutput to_pipe(pipe_fds[1], log, nullptr);
  DaemonParts with_stdout = parts;
  with_stdout.outputs.push_back(&to_pipe);
  Daemon failing(with_stdout);
  failing.start();
  feed(test::second_of(45296));
  EXPECT_FALSE(failing.step());
  EXPECT_EQ(log.str(), "qxd: cannot write to standard output: Broken pipe\n");
  ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace qx::qxd
