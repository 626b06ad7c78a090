#include "console_frame_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_frames.h"

namespace qx {
namespace {

using test::Bytes;
using test::concat;
using test::kTenByteFrame;
using test::make_frame;

// Records the reader's outputs in order: "frame N" (with the bytes kept) or the report text.
class RecordingSink : public ConsoleFrameSink {
 public:
  void on_frame(std::span<const std::uint8_t> frame) override {
    events.push_back("frame " + std::to_string(frame.size()));
    frames.emplace_back(frame.begin(), frame.end());
  }
  void on_report(const std::string& message) override { events.push_back(message); }

  std::vector<std::string> events;
  std::vector<Bytes> frames;
};

class ConsoleReader : public ::testing::Test {
 protected:
  void feed(const Bytes& bytes) {
    for (std::uint8_t b : bytes) reader.feed(b);
  }
  using Events = std::vector<std::string>;

  RecordingSink sink;
  ConsoleFrameReader reader{sink};
};

TEST_F(ConsoleReader, ShowsTheTenByteFrame) {
  feed(kTenByteFrame);
  EXPECT_EQ(sink.events, Events{"frame 10"});
  EXPECT_EQ(sink.frames.at(0), kTenByteFrame);
}

TEST_F(ConsoleReader, StrayBytesAreReportedWhenTheNextFrameStarts) {
  feed(concat({{0x41, 0x42, 0xC3}, kTenByteFrame}));
  EXPECT_EQ(sink.events,
            (Events{"SPURIOUS CHARACTER(S) RECEIVED - 3 - c3", "frame 10"}));
}

TEST_F(ConsoleReader, StrayCountWrapsAtEightBits) {
  Bytes strays(300, 0x55);
  strays.back() = 0x0D;
  feed(concat({strays, kTenByteFrame}));
  EXPECT_EQ(sink.events,
            (Events{"SPURIOUS CHARACTER(S) RECEIVED - 44 - 0d", "frame 10"}));
}

TEST_F(ConsoleReader, SyncFollowedByAnotherByteCountsTwoStrays) {
  // 'A' is reported at the first '$'; the '$' and 'x' then count 2, and the last stray byte
  // is still 'A' (the pair does not change it).
  feed(concat({{'A', '$', 'x'}, kTenByteFrame}));
  EXPECT_EQ(sink.events, (Events{"SPURIOUS CHARACTER(S) RECEIVED - 1 - 41",
                                 "SPURIOUS CHARACTER(S) RECEIVED - 2 - 41", "frame 10"}));
}

TEST_F(ConsoleReader, ChecksumErrorIsReportedAndTheFrameNotShown) {
  Bytes bad = kTenByteFrame;
  bad[6] = 0x86;
  feed(concat({bad, kTenByteFrame}));
  EXPECT_EQ(sink.events, (Events{"CHECKSUM ERROR", "frame 10"}));
}

TEST_F(ConsoleReader, OneDamagedByteBeforeTheLineFeedIsNeverShown) {
  for (std::size_t offset = 0; offset + 1 < kTenByteFrame.size(); ++offset) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    RecordingSink fresh_sink;
    ConsoleFrameReader fresh(fresh_sink);
    Bytes damaged = kTenByteFrame;
    damaged[offset] ^= 0x01;
    for (std::uint8_t b : damaged) fresh.feed(b);
    EXPECT_TRUE(fresh_sink.frames.empty());
  }
}

TEST_F(ConsoleReader, WrongLastByteIsStillShown) {
  Bytes frame = kTenByteFrame;
  frame[9] = 0x00;
  feed(frame);
  EXPECT_EQ(sink.events, Events{"frame 10"});
  EXPECT_EQ(sink.frames.at(0), frame);
}

TEST_F(ConsoleReader, FramesBackToBackAndSyncInTheBody) {
  Bytes with_sync = make_frame(0x84, 24);
  test::set_bytes(with_sync, 5, {'$', '$', 0x00, 0x02});
  feed(concat({kTenByteFrame, with_sync, kTenByteFrame}));
  EXPECT_EQ(sink.events, (Events{"frame 10", "frame 24", "frame 10"}));
  EXPECT_EQ(sink.frames.at(1), with_sync);
}

TEST_F(ConsoleReader, ZeroLengthIsAbandonedSilently) {
  feed(concat({{'$', '$', 0x00, 0x00}, kTenByteFrame}));
  EXPECT_EQ(sink.events, Events{"frame 10"});
}

TEST_F(ConsoleReader, LargestFrameTheBufferHoldsIsShown) {
  const Bytes frame = make_frame(0x86, ConsoleFrameReader::kBufferSize);  // L = 1020
  feed(frame);
  EXPECT_EQ(sink.events, Events{"frame 1024"});
  EXPECT_EQ(sink.frames.at(0), frame);
}

TEST_F(ConsoleReader, LengthAboveTheBufferDropsTheFrameAndHuntsOn) {
  struct Case {
    std::string legend;
    std::uint8_t high, low;
  };
  const Case cases[] = {{"L = 1021", 0x04, 0x0D}, {"L = 1028 (an almanac frame)", 0x04, 0x04},
                        {"L = 65535", 0xFF, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    sink.events.clear();
    // The body bytes after the header are strays; the frame after them is found at once.
    feed(concat({{'$', '$', c.high, c.low, 0x86, 0x11, 0x12}, kTenByteFrame}));
    EXPECT_EQ(sink.events,
              (Events{"SPURIOUS CHARACTER(S) RECEIVED - 3 - 12", "frame 10"}));
  }
}

TEST_F(ConsoleReader, OversizedAlmanacFrameLeavesTheNextFrameIntact) {
  // A 1032-byte almanac frame does not fit: its bytes are hunted over (a '$' in its body would
  // start a header), and the frame after it is shown.
  Bytes almanac = make_frame(0x86, 1032);
  feed(concat({almanac, kTenByteFrame}));
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events.back(), "frame 10");
  EXPECT_EQ(sink.events.front(), "SPURIOUS CHARACTER(S) RECEIVED - 4 - 0a");  // 1028 mod 256
}

}  // namespace
}  // namespace qx
