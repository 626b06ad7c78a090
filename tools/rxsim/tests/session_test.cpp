// The live and replay loops against a line whose host holds it open but never reads: the
// loops must sleep until the line has room, not retry the refused bytes at once.
#include "session.h"

#include <gtest/gtest.h>

#include "frame_splitter.h"
#include "test_support.h"

namespace qx::rxsim {
namespace {

// Connected, takes nothing; every wait moves a fake clock on by its timeout.
class FullLine final : public Line {
 public:
  bool connected() override { return true; }
  std::size_t write(std::span<const std::uint8_t>) override { return 0; }
  std::size_t read(std::span<std::uint8_t>) override { return 0; }
  void wait(int timeout_ms) override { sleep(timeout_ms); }
  void wait_writable(int timeout_ms) override { sleep(timeout_ms); }
  void hang_up() override {}
  bool reopen() override { return true; }
  std::string path() const override { return "full"; }

  std::int64_t now = 0;
  int waits = 0;

 private:
  void sleep(int timeout_ms) {
    ++waits;
    now += timeout_ms;
  }
};

// Runs until five seconds of the fake clock have passed, or 100000 waits (a loop that spins).
SessionEnv env_for(FullLine& line) {
  return {line, [&line] { return line.now; },
          [&line] { return line.now >= 5000 || line.waits >= 100000; }, nullptr, nullptr, {}, {}};
}

TEST(RxsimSession, AFullLineIsWaitedOnNotSpunOn) {
  {
    SCOPED_TRACE("live");
    FullLine line;
    Receiver receiver(testing::demo_config());
    Transmitter tx(960.0, {});
    EXPECT_EQ(run_live(receiver, tx, {}, env_for(line)), 0);
    EXPECT_GE(line.now, 5000);
    EXPECT_GT(tx.pending(), 0u);
  }
  {
    SCOPED_TRACE("replay");
    FullLine line;
    Receiver receiver(testing::demo_config());
    Transmitter none(0.0, {});
    const auto items = replay_schedule(split_frames(synthesize_log(receiver, none, 3)));
    Transmitter tx(960.0, {});
    EXPECT_EQ(run_replay(items, tx, {1.0, true}, env_for(line)), 0);
    EXPECT_GE(line.now, 5000);
  }
}

// Takes every byte and notes when it came on a fake system clock that waits move on.
class TimedLine final : public Line {
 public:
  bool connected() override { return true; }
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    for (std::uint8_t b : bytes) written.push_back({now_us, b});
    return bytes.size();
  }
  std::size_t read(std::span<std::uint8_t>) override { return 0; }
  void wait(int timeout_ms) override { now_us += std::int64_t{timeout_ms} * 1000 + 37; }
  void wait_writable(int timeout_ms) override { wait(timeout_ms); }
  void hang_up() override {}
  bool reopen() override { return true; }
  std::string path() const override { return "timed"; }

  struct Byte {
    std::int64_t at_us;
    std::uint8_t value;
  };
  std::int64_t now_us = 0;
  std::vector<Byte> written;
};

TEST(RxsimSession, OnTheSystemClockEachSecondStartsAtTheLatency) {
  for (const std::int64_t latency_us : {0, 250'000, 900'000}) {
    SCOPED_TRACE(latency_us);
    TimedLine line;
    ReceiverConfig config = testing::demo_config();
    const std::int64_t first_second_us = config.start_utc_ms * 1000;
    line.now_us = first_second_us + latency_us + 400'123;  // started in the middle of a second
    config.start_utc_ms = line.now_us / 1000 - latency_us / 1000;
    Receiver receiver(config);
    Transmitter tx(960.0, {});
    LiveOptions live;
    live.latency_us = latency_us;
    live.byte_us = 1e6 / 960.0;
    SessionEnv env{line, [&line] { return line.now_us / 1000; },
                   [&line] { return line.now_us >= 0 && line.written.size() > 2000; }, nullptr,
                   nullptr, [&line] { return line.now_us; },
                   [&line](std::int64_t t) { line.now_us = std::max(line.now_us, t); }};
    ASSERT_EQ(run_live(receiver, tx, live, env), 0);

    // Bursts: runs of bytes with a quiet spell before them.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.written.size(); ++i) {
      if (i == 0 || line.written[i].at_us - line.written[i - 1].at_us >= 100'000) starts.push_back(i);
    }
    ASSERT_GE(starts.size(), 10u);
    starts.push_back(line.written.size());
    for (std::size_t b = 0; b + 1 < starts.size(); ++b) {
      const std::int64_t start_us = line.written[starts[b]].at_us;
      const std::int64_t second = (start_us - latency_us) / 1'000'000;
      EXPECT_EQ(start_us, second * 1'000'000 + latency_us) << "burst " << b;
      std::vector<std::uint8_t> bytes;
      for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
        EXPECT_EQ(line.written[i].at_us - start_us,
                  std::llround(static_cast<double>(i - starts[b]) * 1e6 / 960.0));
        bytes.push_back(line.written[i].value);
      }
      // The burst's 82 names the second it started in.
      bool has_time = false;
      for (const auto& frame : split_frames(bytes)) {
        if (frame[4] != 0x82) continue;
        has_time = true;
        EXPECT_EQ(frame[12], second % 60);
        EXPECT_EQ(frame[11], (second / 60) % 60);
      }
      EXPECT_TRUE(has_time);
    }
  }
}

}  // namespace
}  // namespace qx::rxsim
