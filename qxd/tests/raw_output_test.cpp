// The raw pty driven through the daemon: a fake receiver line, a real pty whose other end the
// test opens as datadisp or cdu would.
#include "raw_output.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "daemon.h"
#include "fake_serial_port.h"
#include "frame_reader.h"
#include "linked_pty.h"
#include "pty_host.h"
#include "receiver_frames.h"

namespace qx::qxd {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Host;

// Drives a RawPtyOutput through a Daemon by hand: bytes fed to the fake port must reach a Host
// that opened the pty, and commands the Host writes must show up in port.sent(). Nothing runs in
// the background, so a test moves data by making passes and moves time by adding to the fixture's
// clock. The usual order is to start the daemon, open the client, advance the clock by a second
// and make a pass, after which the client is known. The helpers build frames with valid checksums,
// which tests then cut, damage or join.
Bytes command_bytes(CommandFrame frame) {
  store_checksum(frame);
  return {frame.span().begin(), frame.span().end()};
}

// Built from the iterator range, so zero bytes inside a frame are kept and the result can be
// compared with what a Host read.
std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class RawTest : public ::testing::Test {
 protected:
  static SerialSettings settings() { return {}; }
  // Passes until `done` or a few seconds: the pty's bytes need a pass after they came.
  template <typename Done>
  bool steps_until(Done done) {
    // The condition is tested before each pass, so one that already holds costs no pass.
    for (int i = 0; i < 500 && !done(); ++i) {
      daemon.wait(-1, 10);
      if (!daemon.step()) return false;
    }
    // Tested once more, so that a condition met by the very last pass still counts.
    return done();
  }
  // The ASSERT leaves only this function; the test that called it goes on, with the failure
  // recorded.
  void step() { ASSERT_TRUE(daemon.step()); }

  FakeSerialPort port;
  LinkedPty pty{std::nullopt};
  std::ostringstream log;
  // Stands still unless a test adds to it. The output and the daemon both read it through their
  // lambdas, so they agree on the time.
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // Declared after the port, pty, log and clock that it and the daemon are built on, so both are
  // constructed later and destroyed earlier than those.
  RawPtyOutput raw{pty, log, [this] { return now; }};
  Daemon daemon{{port, settings(), "/dev/ttyS0", {&raw}, log, [this] { return now; }}};
};

TEST_F(RawTest, TheClientGetsTheReceiversBytesAsTheyCameAndNothingFromBeforeItCame) {
  daemon.start();
  port.feed(test::second_of(1));
  step();  // no client: nothing kept for later
  Host client(pty.path());
  now += 1s;
  step();
  ASSERT_TRUE(raw.client_known());

  // Garbage, a damaged frame, a frame split across passes, a frame the reader does not know.
  Bytes damaged = test::msg84(4);
  // Changed after the frame was sealed, so the stored checksum no longer fits.
  damaged[9] ^= 0x10;
  const Bytes second = test::second_of(2);
  const Bytes stream = joined({{'x', '$', 0x00}, damaged, second,
                               test::sealed(test::frame_of(0x86, 1032)), {'$'}});
  // The cut falls inside a frame: 3 bytes of garbage and the 24 of the damaged 84 end at 27, so 70
  // is 43 bytes into the 50-byte 81.
  port.feed(std::span(stream).first(70));
  step();
  port.feed(std::span(stream).subspan(70));
  step();
  // The last '$' may begin a frame: it waits for what follows.
  EXPECT_EQ(client.read_count(stream.size() - 1), text_of(Bytes(stream.begin(), stream.end() - 1)));
  // A frame needs a second '$', so 'y' settles that none begins here and both bytes are released.
  port.feed({'y'});
  step();
  EXPECT_EQ(client.read_count(2), "$y");
  EXPECT_EQ(raw.pieces_dropped(), 0U);
}

TEST_F(RawTest, OnlyWholeValidHostCommandsGoToTheReceiverEachSaidOnTheLog) {
  daemon.start();
  Host client(pty.path());
  now += 1s;
  step();
  // Forgets what was sent and logged up to now, including the line about the client's opening, so
  // the exact comparisons below see only the rows.
  port.clear_sent();
  log.str("");

  const Bytes position = command_bytes(position_init_geodetic(0, 1, 2, 3));
  const Bytes restart = command_bytes(restart_command(1));
  Bytes bad_sum = restart;
  bad_sum[6] ^= 0x01;
  // Sealed, so its checksum is right and the length is the only reason to refuse it.
  Bytes wrong_length = test::sealed(test::frame_of(0x06, 10));  // a restart is 8 bytes
  // 12 of 20 bytes: the first 8 zeros written after it fill the frame up, and it fails. The
  // restart behind the remaining zeros must still be found.
  const Bytes cut(position.begin(), position.begin() + 12);
  struct Row {
    const char* legend;
    Bytes written;
    Bytes forwarded;
  } rows[] = {
      {"a position", position, position},
      {"garbage around a restart", joined({{'a', '$', 'b', '\n'}, restart, {'z', 'z'}}), restart},
      {"a bad checksum", bad_sum, {}},
      {"a host type at another length", wrong_length, {}},
      {"the receiver's frames echoed back (an 81, its 0x01 note)",
       joined({test::msg81(5), test::announce(1)}), {}},
      {"a cut frame, then bytes that complete no frame, then a restart",
       joined({cut, Bytes(position.size(), 0x00), restart}), restart},
  };
  // Runs across rows, because commands_sent() keeps counting while port.sent() is cleared for each
  // row.
  std::uint64_t sent = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    port.clear_sent();
    ASSERT_TRUE(client.write_all(row.written));
    if (!row.forwarded.empty()) ++sent;
    ASSERT_TRUE(steps_until([&] { return raw.commands_sent() == sent && !raw.frame_pending(); }));
    EXPECT_EQ(port.sent(), row.forwarded);
  }
  EXPECT_EQ(log.str(),
            "qxd: raw pty: command 0x03 (20 bytes) sent to the receiver\n"
            "qxd: raw pty: command 0x06 (8 bytes) sent to the receiver\n"
            "qxd: raw pty: command 0x06 (8 bytes) sent to the receiver\n");
  // In row order: the garbage before and after the restart, the bad checksum, the wrong length,
  // the echoed 81 and note, then the cut frame and its zeros. That is 4 + 2 + 8 + 10 + 50 + 8 + 12
  // + 20 = 114 bytes; forwarded commands do not count.
  const std::uint64_t written_not_sent = 4 + 2 + bad_sum.size() + wrong_length.size() + 50 + 8 +
                                         cut.size() + position.size();
  EXPECT_EQ(raw.bytes_dropped(), written_not_sent);
}

TEST_F(RawTest, ARequestDueWhileHalfAClientFrameHasComeWaitsForTheFramesEnd) {
  daemon.start();
  Host client(pty.path());
  now += 1s;
  step();
  port.clear_sent();
  const Bytes setup = command_bytes(setup_command({}));
  ASSERT_TRUE(client.write_all(Bytes(setup.begin(), setup.begin() + 11)));
  ASSERT_TRUE(steps_until([&] { return raw.frame_pending(); }));
  port.feed(test::announce(0));  // the receiver says setup 0 changed: a request is due
  step();
  EXPECT_EQ(port.sent(), Bytes{});
  ASSERT_TRUE(client.write_all(Bytes(setup.begin() + 11, setup.end())));
  ASSERT_TRUE(steps_until([&] { return raw.commands_sent() == 1; }));
  // The order matters: the client's setup goes out whole, and the request that was held back
  // follows it.
  EXPECT_EQ(port.sent(), joined({setup, command_bytes(message_request(0x85, 0))}));
}

TEST_F(RawTest, AClientThatNeverReadsLosesWholeFramesAndTheNextClientStartsRaw) {
  daemon.start();
  {
    // Lives in a block of its own, so that its destructor closes the pty before the next client
    // opens it.
    Host client(pty.path());
    now += 1s;
    step();
    // 400 seconds of 164 bytes each make 65,600 bytes that nobody reads, enough to force drops.
    for (int s = 0; s < 400; ++s) {
      port.feed(test::second_of(s));
      step();
    }
    EXPECT_GT(raw.pieces_dropped(), 0U);
    // What waited is whole frames, back to back.
    std::string got;
    // The "x" only gets the loop started and is overwritten before anything is appended. The loop
    // ends at the first read that brings nothing.
    for (std::string more = "x"; !more.empty();) {
      more = client.read_all(50ms);
      got += more;
      daemon.wait(-1, 10);  // room again: what waited goes out
      step();
    }
    ASSERT_FALSE(got.empty());
    FrameReader reader;
    std::size_t frames_end = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (reader.feed(static_cast<std::uint8_t>(got[i])) == FrameReader::Feed::frame) {
        // The bytes since the last frame's end must be exactly this frame: a 50-byte 81 at the
        // very start completes at i = 49, and 49 + 1 - 0 = 50.
        EXPECT_EQ(i + 1 - frames_end, reader.frame_total()) << "bytes between frames at " << i;
        frames_end = i + 1;
      }
    }
    EXPECT_EQ(frames_end, got.size()) << "a frame cut";
    // A program that left echo on (cat, a terminal) ...
    termios t{};
    ASSERT_EQ(tcgetattr(client.fd(), &t), 0);
    // With ECHO on, the terminal layer sends arriving bytes back, so the receiver's own output
    // would return as if the client had written it. ICANON would hold input back until a line
    // ends.
    t.c_lflag |= ECHO | ICANON;
    ASSERT_EQ(tcsetattr(client.fd(), TCSANOW, &t), 0);
  }
  // The close has to be noticed before the next open, or the two clients could pass for one.
  ASSERT_TRUE(steps_until([&] { return !raw.client_known(); }));
  Host next(pty.path());
  now += 1s;
  step();
  ASSERT_TRUE(raw.client_known());
  termios t{};
  ASSERT_EQ(tcgetattr(next.fd(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0U);  // ... is not the next client's mode
  EXPECT_NE(log.str().find("qxd: a program opened the raw pty\n"
                           "qxd: the program on the raw pty closed it (dropped: 0 bytes it wrote "
                           "that were no host command, "),
            std::string::npos)
      << log.str();
}

}  // namespace
}  // namespace qx::qxd
