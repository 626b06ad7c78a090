#include "replay.h"

#include <gtest/gtest.h>

#include "frame_splitter.h"
#include "session.h"
#include "test_support.h"

namespace qx::rxsim {
namespace {

std::vector<Frame> synthesized(int epochs, std::array<std::uint8_t, 4> rates = {1, 1, 1, 5}) {
  ReceiverConfig config = testing::demo_config();
  config.factory_setup.rates = rates;
  Receiver r(config);
  Transmitter tx(0.0, {});
  return split_frames(synthesize_log(r, tx, epochs));
}

TEST(RxsimReplay, OneEpochPerSecondInLogOrder) {
  const std::vector<Frame> frames = synthesized(10);
  ASSERT_EQ(frames.size(), 10u * 3 + 2);  // 81, 82, 83 each second; 84 at :00 and :05
  const std::vector<ReplayItem> items = replay_schedule(frames);
  ASSERT_EQ(items.size(), frames.size());
  std::int64_t epoch = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].frame, frames[i]);
    if (items[i].frame[4] == 0x81) ++epoch;
    EXPECT_EQ(items[i].at_ms, epoch * 1000);
  }
}

TEST(RxsimReplay, EpochGapsFollowTheRecordedTimes) {
  // Type 81 every 2 s: gaps of 2 s, and the 83 alone in between a second after it.
  std::vector<ReplayItem> items = replay_schedule(synthesized(6, {2, 0, 1, 0}));
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[3].frame[4], 0x81);
  EXPECT_EQ(items[3].at_ms, 2000);
  EXPECT_EQ(items[2].at_ms, 1000);
  EXPECT_EQ(items.back().at_ms, 5000);
  // No 81: the times of 82 decide.
  items = replay_schedule(synthesized(6, {0, 1, 0, 0}));
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items.back().at_ms, 5000);
  // Neither: one epoch per recurrence of a type.
  items = replay_schedule(synthesized(4, {0, 0, 1, 0}));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items.back().at_ms, 3000);
  // 81 every 5 s, 83 every second: the 83s between the 81s go once a second.
  items = replay_schedule(synthesized(11, {5, 0, 1, 0}));
  std::vector<std::int64_t> at83, at81;
  for (const ReplayItem& item : items) (item.frame[4] == 0x83 ? at83 : at81).push_back(item.at_ms);
  EXPECT_EQ(at81, (std::vector<std::int64_t>{0, 5000, 10000}));
  ASSERT_EQ(at83.size(), 11u);
  for (std::size_t i = 0; i < at83.size(); ++i) EXPECT_EQ(at83[i], static_cast<std::int64_t>(i) * 1000);
}

TEST(RxsimReplay, PausesAndJumpsBackBecomeOneSecond) {
  std::vector<Frame> frames = synthesized(3, {1, 0, 0, 0});
  ASSERT_EQ(frames.size(), 3u);
  frames[2][8] ^= 0x40;  // move the third epoch's time of week far away (checksum kept right)
  frames[2][48] ^= 0x40;
  std::vector<ReplayItem> items = replay_schedule(frames);
  EXPECT_EQ(items[1].at_ms, 1000);
  EXPECT_EQ(items[2].at_ms, 2000);
  EXPECT_TRUE(replay_schedule({}).empty());
}

TEST(RxsimWriteLog, EpochsAreWholeCheckedFramesAndFaultsAreReproducible) {
  ReceiverConfig config = testing::demo_config();
  Receiver a(config), b(config);
  Transmitter ta(0.0, {0.001, 0.1, 0.1, 3}), tb(0.0, {0.001, 0.1, 0.1, 3});
  const auto la = synthesize_log(a, ta, 30), lb = synthesize_log(b, tb, 30);
  EXPECT_EQ(la, lb);
  Receiver clean(config);
  Transmitter tc(0.0, {});
  const auto lc = synthesize_log(clean, tc, 30);
  EXPECT_NE(la, lc);
  EXPECT_EQ(split_frames(lc).size(), 30u * 3 + 6);
  EXPECT_LT(split_frames(la).size(), split_frames(lc).size());
}

}  // namespace
}  // namespace qx::rxsim
