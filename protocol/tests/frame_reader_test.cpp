/*
 * Tests the frame reader at two levels: through frame_reader_poll on a fake port, and by feeding
 * bytes straight to the reader. In the poll tests one port and one reader last for the whole test,
 * so unread bytes, a partial frame and the skip flag carry over from one poll to the next, and the
 * order of calls matters. The count of bytes left in the port shows where a poll stopped, and the
 * open and close counts show whether it reset the port.
 */
#include "frame_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake_serial_port.h"
#include "port_io.h"
#include "test_frames.h"

namespace qx {
namespace {

using test::Bytes;
using test::concat;
using test::kTenByteFrame;
using test::make_frame;

// The result is meaningful only after a poll has returned a nonzero total.
Bytes frame_of(const FrameReader& reader) {
  return Bytes(reader.frame().begin(), reader.frame().end());
}

class FrameReaderPoll : public ::testing::Test {
 protected:
  // This open is counted too, so after one reset the tests expect an open count of 2.
  FrameReaderPoll() { port_open(port, 0, 9600); }

  std::uint16_t poll() { return frame_reader_poll(port, reader); }

  FakeSerialPort port;
  FrameReader reader;
};

TEST_F(FrameReaderPoll, FindsTheFrameAfterLeadingBytes) {
  struct Case {
    std::string legend;
    Bytes before;
  };
  const Case cases[] = {
      {"no leading bytes", {}},
      {"garbage before the first '$'", {0x00, 0x41, 0x0A, 0xFF, 0x7F}},
      {"'$' then 'x' is dropped; the frame starts at the third byte", {'$', 'x'}},
      {"a lone line feed", {0x0A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    port.feed(concat({c.before, kTenByteFrame}));
    EXPECT_EQ(poll(), 10);
    EXPECT_EQ(frame_of(reader), kTenByteFrame);
    EXPECT_EQ(port.pending_rx(), 0u);
  }
}

TEST_F(FrameReaderPoll, BadChecksumReturnsZeroThenTheNextFrameComes) {
  Bytes bad = kTenByteFrame;
  bad[8] ^= 0x01;
  port.feed(concat({bad, kTenByteFrame}));
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.pending_rx(), 10u) << "the poll stops at the rejected frame";
  EXPECT_EQ(poll(), 10);
  EXPECT_EQ(frame_of(reader), kTenByteFrame);
}

TEST_F(FrameReaderPoll, MissingLineFeedDropsTheFrameAndTheByteAfterIt) {
  Bytes no_lf = kTenByteFrame;
  no_lf[9] = 0x0D;
  port.feed(concat({no_lf, {'$'}, kTenByteFrame}));
  // The poll used eleven bytes: the verdict on a frame without its line feed comes only with the
  // byte after it.
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.pending_rx(), 10u) << "the '$' after the frame went with it";
  EXPECT_EQ(poll(), 10);

  // With nothing between, the dropped byte is the next frame's first '$': that frame is lost.
  port.feed(concat({no_lf, kTenByteFrame}));
  EXPECT_EQ(poll(), 0);
  // The lost frame's remaining '$' is followed by its high length byte, 0x00, so no '$' pair forms
  // and the rest is hunted over.
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.pending_rx(), 0u);
}

TEST_F(FrameReaderPoll, NoFrameSurvivesOneDamagedByte) {
  const char* const regions[] = {"sync",  "sync",  "length", "length", "type",
                                 "body",  "body",  "body",   "checksum", "line feed"};
  for (std::size_t offset = 0; offset < kTenByteFrame.size(); ++offset) {
    for (std::uint8_t flip : {0x01, 0x80}) {
      SCOPED_TRACE(std::string(regions[offset]) + " at " + std::to_string(offset) + " ^ " +
                   std::to_string(flip));
      // Each round needs a new reader, because a damaged length can leave a frame waiting.
      // Changing the high length byte from 0 to 1 makes the length 262 and the total 266, so a
      // kept reader would swallow the next round's bytes.
      FrameReader fresh;
      Bytes damaged = kTenByteFrame;
      damaged[offset] ^= flip;
      port.feed(damaged);
      while (port.pending_rx() > 0 || fresh.skip_next_poll) {
        ASSERT_EQ(frame_reader_poll(port, fresh), 0);
      }
    }
  }
}

TEST_F(FrameReaderPoll, TwoFramesWaitingNeedTwoPolls) {
  const Bytes second = make_frame(0x82, 16);
  port.feed(concat({kTenByteFrame, second}));
  EXPECT_EQ(poll(), 10);
  EXPECT_EQ(port.pending_rx(), 16u) << "bytes after a frame stay in the port";
  EXPECT_EQ(frame_of(reader), kTenByteFrame);
  EXPECT_EQ(poll(), 16);
  EXPECT_EQ(frame_of(reader), second);
  EXPECT_EQ(poll(), 0);
}

// The partial frame lives in the reader, not in the poll: 49 polls of one byte each return 0 and
// the fiftieth completes the frame.
TEST_F(FrameReaderPoll, FrameSplitAcrossPollsCarriesOver) {
  const Bytes frame = make_frame(0x81, 50);
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    port.feed({frame[i]});
    ASSERT_EQ(poll(), 0) << "byte " << i;
  }
  port.feed({frame.back()});
  EXPECT_EQ(poll(), 50);
  EXPECT_EQ(frame_of(reader), frame);
}

TEST_F(FrameReaderPoll, SyncInsideTheBodyIsData) {
  Bytes frame = make_frame(0x84, 24);
  // These body bytes look like the header of a ten-byte frame. The length already read decides
  // where the frame ends, so they must not start a new one.
  test::set_bytes(frame, 5, {'$', '$', 0x00, 0x06});
  port.feed(frame);
  EXPECT_EQ(poll(), 24);
  EXPECT_EQ(frame_of(reader), frame);
}

TEST_F(FrameReaderPoll, LargestFrameThatFitsIsAccepted) {
  const Bytes frame = make_frame(0x86, FrameReader::FRAME_BUFFER_SIZE);  // L = 1096
  port.feed(frame);
  EXPECT_EQ(poll(), 1100);
  EXPECT_EQ(frame_of(reader), frame);
  EXPECT_EQ(port.close_count(), 0);
}

TEST_F(FrameReaderPoll, OverflowResetsThePortAndTheNextPollReadsNothing) {
  Bytes big(1101, 0x11);
  big[0] = '$';
  big[1] = '$';
  big[2] = 0x04;  // L = 1097: T = 1101 does not fit
  big[3] = 0x49;
  port.feed(Bytes(big.begin(), big.begin() + 1100));
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.close_count(), 0) << "1100 bytes still fit";
  EXPECT_EQ(reader.index(), 1100);

  // The 1101st byte finds the buffer full and triggers the reset. The two '$' behind it stay
  // queued in the fake port across the close and reopen.
  port.feed({big[1100], 0x24, 0x24});
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.close_count(), 1);
  EXPECT_EQ(port.open_count(), 2);
  EXPECT_EQ(port.settings().baud, 9600) << "reopened with the same settings";
  EXPECT_EQ(port.pending_rx(), 2u) << "only the 1101st byte was read";
  EXPECT_TRUE(reader.skip_next_poll);

  port.feed(kTenByteFrame);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.pending_rx(), 12u) << "the poll after a reset reads nothing";
  EXPECT_FALSE(reader.skip_next_poll);
  // The two '$' left from before start a frame whose length is "$$": it swallows the rest.
  EXPECT_EQ(poll(), 0);
}

TEST_F(FrameReaderPoll, ReadErrorResetsThePortAndDropsThePartialFrame) {
  port.feed(Bytes(kTenByteFrame.begin(), kTenByteFrame.begin() + 6));
  EXPECT_EQ(poll(), 0);
  // The first poll emptied the port, and a poll reads only while rx_empty() is false, so the fake
  // must report a byte waiting for this error to be reached.
  port.fail_next_read(EIO);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(port.close_count(), 1);
  EXPECT_EQ(port.open_count(), 2);
  EXPECT_EQ(poll(), 0) << "skipped poll";
  // The six bytes read before the error are gone; if they were kept, the next frame would be
  // appended to them.
  EXPECT_EQ(reader.index(), 0);
  port.feed(kTenByteFrame);
  EXPECT_EQ(poll(), 10);
}

TEST_F(FrameReaderPoll, PortOpenUsesTheMonitorsSettings) {
  port_open(port, 1, 4800);
  EXPECT_EQ(port.settings().port_number, 1);
  EXPECT_EQ(port.settings().baud, 4800);
  EXPECT_EQ(port.settings().rx_buffer_size, 4096u);
  EXPECT_EQ(port.settings().tx_buffer_size, 4096u);
}

// The core on its own: where a frame with an odd length field is dropped.
TEST(FrameReaderFeed, OddLengthFieldsAreDroppedAtTheRightByte) {
  struct Case {
    std::string legend;
    std::uint8_t high, low;
    int verdict_at;  // 1-based index of the byte that gets a verdict
    FrameReader::Feed verdict;
  };
  // The total is the length plus 4 in a signed 16-bit value. 0xFFFF wraps to 3 and 0x7FFC gives
  // 32768, which becomes -32768; both are dropped at the first byte after the header. 0x7FFB gives
  // 32767, which is still positive, so the reader collects bytes until the buffer is full.
  const Case cases[] = {
      {"L = 0 is dropped at its fifth byte", 0x00, 0x00, 5, FrameReader::Feed::dropped},
      {"L = 0xFFFF wraps to a total of 3", 0xFF, 0xFF, 5, FrameReader::Feed::dropped},
      {"L = 0x7FFC wraps to a negative total", 0x7F, 0xFC, 5, FrameReader::Feed::dropped},
      {"L = 0x7FFB (T = 32767) overflows at byte 1101", 0x7F, 0xFB, 1101,
       FrameReader::Feed::overflow},
      {"L = 1097 overflows at byte 1101", 0x04, 0x49, 1101, FrameReader::Feed::overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    FrameReader reader;
    const Bytes header{'$', '$', c.high, c.low};
    FrameReader::Feed last = FrameReader::Feed::more;
    int n = 0;
    // The bound ends the loop if no verdict ever comes; the latest one expected is at byte 1101.
    while (last == FrameReader::Feed::more && n < 2000) {
      const std::uint8_t ch = n < 4 ? header[static_cast<std::size_t>(n)] : 0x0A;
      last = reader.feed(ch);
      ++n;
    }
    EXPECT_EQ(n, c.verdict_at);
    EXPECT_EQ(last, c.verdict);
    // After a drop or an overflow the reader is back at the start, ready to hunt for the next '$'.
    EXPECT_EQ(reader.index(), 0);
  }
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// How many more bytes the frame being read needs, after each prefix fed to the core.
TEST(FrameReaderCore, BytesStillNeededFollowTheFrameBeingRead) {
  const Bytes frame = test::make_frame(0x81, 50);
  struct Case {
    Bytes fed;
    std::size_t needed;
  };
  // While hunting, the answer is 1, since the next byte may or may not be a '$'. Inside the header
  // it is what is missing of the four header bytes, and after it the total less the bytes read: 50
  // - 4 = 46.
  const std::vector<Case> cases = {
      {{}, 1},
      {{'x'}, 1},
      {{'$'}, 3},
      {{'$', '$'}, 2},
      {{'$', '$', 0x00}, 1},
      {Bytes(frame.begin(), frame.begin() + 4), 46},
      {Bytes(frame.begin(), frame.begin() + 49), 1},
      {frame, 1},                          // the verdict is in: hunting again
      {{'$', '$', 0x07, 0xD0}, 1101 - 4},  // longer than the buffer: until its overflow byte
      {{'$', '$', 0x7F, 0xFF}, 1},         // a total that wraps: dropped at the next byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fed.size());
    FrameReader reader;
    for (const std::uint8_t b : c.fed) reader.feed(b);
    EXPECT_EQ(reader.bytes_still_needed(), c.needed);
  }
}

}  // namespace
}  // namespace qx
