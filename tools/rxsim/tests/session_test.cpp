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
          [&line] { return line.now >= 5000 || line.waits >= 100000; }};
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

}  // namespace
}  // namespace qx::rxsim
