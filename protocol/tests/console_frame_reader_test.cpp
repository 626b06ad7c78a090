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

using Events = std::vector<std::string>;

// One row: the bytes fed to a fresh reader, the outputs in order, and the frames shown.
struct FeedRow {
  std::string legend;
  Bytes bytes;
  Events events;
  std::vector<Bytes> frames;
};

std::vector<FeedRow> feed_rows() {
  Bytes bad_checksum = kTenByteFrame;
  bad_checksum[6] = 0x86;
  Bytes wrong_last = kTenByteFrame;
  wrong_last[9] = 0x00;
  Bytes with_sync = make_frame(0x84, 24);
  test::set_bytes(with_sync, 5, {'$', '$', 0x00, 0x02});
  Bytes wrapping(300, 0x55);
  wrapping.back() = 0x0D;
  const Bytes f = kTenByteFrame;
  const auto above = [&](std::uint8_t high, std::uint8_t low) {
    // The body bytes after the header are strays; the frame after them is found at once.
    return concat({{'$', '$', high, low, 0x86, 0x11, 0x12}, f});
  };
  const std::string strays3 = "SPURIOUS CHARACTER(S) RECEIVED - 3 - 12";
  return {
      {"the ten-byte frame", f, {"frame 10"}, {f}},
      {"strays reported when the next frame starts", concat({{0x41, 0x42, 0xC3}, f}),
       {"SPURIOUS CHARACTER(S) RECEIVED - 3 - c3", "frame 10"}, {f}},
      {"the stray count wraps at eight bits", concat({wrapping, f}),
       {"SPURIOUS CHARACTER(S) RECEIVED - 44 - 0d", "frame 10"}, {f}},
      {"each report starts the count again", concat({{0x41}, f, {0x42}, f, f}),
       {"SPURIOUS CHARACTER(S) RECEIVED - 1 - 41", "frame 10",
        "SPURIOUS CHARACTER(S) RECEIVED - 1 - 42", "frame 10", "frame 10"},
       {f, f, f}},
      // 'A' is reported at the first '$'; the '$' and 'x' then count 2, and the last stray
      // byte is still 'A' (the pair does not change it).
      {"a sync followed by another byte counts two strays", concat({{'A', '$', 'x'}, f}),
       {"SPURIOUS CHARACTER(S) RECEIVED - 1 - 41", "SPURIOUS CHARACTER(S) RECEIVED - 2 - 41",
        "frame 10"},
       {f}},
      {"a checksum error is reported, the frame not shown", concat({bad_checksum, f}),
       {"CHECKSUM ERROR", "frame 10"}, {f}},
      {"a wrong last byte is still shown", wrong_last, {"frame 10"}, {wrong_last}},
      {"frames back to back, a sync in a body", concat({f, with_sync, f}),
       {"frame 10", "frame 24", "frame 10"}, {f, with_sync, f}},
      {"a zero length is abandoned silently", concat({{'$', '$', 0x00, 0x00}, f}), {"frame 10"}, {f}},
      {"L = 1021 is above the buffer", above(0x04, 0x0D), {strays3, "frame 10"}, {f}},
      {"L = 1028 (an almanac frame)", above(0x04, 0x04), {strays3, "frame 10"}, {f}},
      {"L = 65535", above(0xFF, 0xFF), {strays3, "frame 10"}, {f}},
  };
}

TEST(ConsoleReader, FeedsAndWhatComesOut) {
  for (const FeedRow& row : feed_rows()) {
    SCOPED_TRACE(row.legend);
    RecordingSink sink;
    ConsoleFrameReader reader(sink);
    for (std::uint8_t b : row.bytes) reader.feed(b);
    EXPECT_EQ(sink.events, row.events);
    EXPECT_EQ(sink.frames, row.frames);
  }
}

TEST(ConsoleReader, OneDamagedByteBeforeTheLineFeedIsNeverShown) {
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

TEST(ConsoleReader, LargestFrameTheBufferHoldsIsShown) {
  RecordingSink sink;
  ConsoleFrameReader reader(sink);
  const Bytes frame = make_frame(0x86, ConsoleFrameReader::kBufferSize);  // L = 1020
  for (std::uint8_t b : frame) reader.feed(b);
  EXPECT_EQ(sink.events, Events{"frame 1024"});
  EXPECT_EQ(sink.frames.at(0), frame);
}

TEST(ConsoleReader, OversizedAlmanacFrameLeavesTheNextFrameIntact) {
  RecordingSink sink;
  ConsoleFrameReader reader(sink);
  // A 1032-byte almanac frame does not fit: its bytes are hunted over (a '$' in its body would
  // start a header), and the frame after it is shown.
  Bytes almanac = make_frame(0x86, 1032);
  for (std::uint8_t b : concat({almanac, kTenByteFrame})) reader.feed(b);
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events.back(), "frame 10");
  EXPECT_EQ(sink.events.front(), "SPURIOUS CHARACTER(S) RECEIVED - 4 - 0a");  // 1028 mod 256
}

}  // namespace
}  // namespace qx
