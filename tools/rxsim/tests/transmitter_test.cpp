/*
 * Checks the sending side byte by byte, with the clock passed in as plain numbers so that no test
 * sleeps. The pacing tests queue counted bytes and look at how many take_due releases at chosen
 * times, also after idle spells and after unsend has put refused bytes back. The fault tests
 * compare injectors with equal and different seeds and pass the damaged stream to FrameSplitter.
 * The last test feeds the splitter a stream with known defects, cut into pieces of several sizes.
 */
#include "transmitter.h"

#include <gtest/gtest.h>

#include "frame_splitter.h"
#include "messages.h"

namespace qx::rxsim {
namespace {

// Each byte holds its own index modulo 256, so a lost or reordered byte shows up in a comparison.
std::vector<std::uint8_t> bytes_of(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
  return v;
}

// The last poll of the first second is at 990 ms, when 951 bytes have gone; the tolerance of 12
// covers that gap. The 2000 bytes run out in the third second, after which wait_ms reports an
// empty queue.
TEST(RxsimTransmitter, PacesAtTheLineRate) {
  Transmitter tx(960.0, {});  // 9600 baud
  tx.enqueue(bytes_of(2000));
  std::size_t sent = 0;
  std::vector<std::size_t> per_second;
  for (std::int64_t ms = 0; ms < 3000; ms += 10) {
    sent += tx.take_due(ms).size();
    if ((ms + 10) % 1000 == 0) per_second.push_back(sent);
  }
  ASSERT_EQ(per_second.size(), 3u);
  EXPECT_NEAR(static_cast<double>(per_second[0]), 960.0, 12.0);
  EXPECT_NEAR(static_cast<double>(per_second[1]), 1920.0, 12.0);
  EXPECT_EQ(per_second[2], 2000u);
  EXPECT_EQ(tx.wait_ms(3000), -1);
}

TEST(RxsimTransmitter, AnIdleLineDoesNotBurst) {
  Transmitter tx(960.0, {});
  tx.enqueue(bytes_of(10));
  EXPECT_EQ(tx.take_due(0).size(), 1u);  // the first byte goes at once
  EXPECT_EQ(tx.take_due(100).size(), 9u);
  EXPECT_EQ(tx.take_due(100000).size(), 0u);
  tx.enqueue(bytes_of(500));  // after a long idle spell: a fresh start, not 96 s of credit
  EXPECT_EQ(tx.take_due(100001).size(), 1u);
  // 100 ms at 960 bytes per second is 96 bytes, with one more allowed for rounding. About 403 of
  // the 500 therefore remain.
  EXPECT_LE(tx.take_due(100101).size(), 97u);
  EXPECT_GT(tx.pending(), 400u);
}

// A rate of 0 means no pacing, so take_due hands over the whole queue and the test sees nothing
// but the order.
TEST(RxsimTransmitter, RefusedBytesGoBackInOrder) {
  Transmitter tx(0.0, {});
  tx.enqueue(bytes_of(6));
  const std::vector<std::uint8_t> out = tx.take_due(0);
  tx.unsend(out, 2);
  EXPECT_EQ(tx.take_due(0), (std::vector<std::uint8_t>{2, 3, 4, 5}));
}

TEST(RxsimTransmitter, ALineThatWasFullResumesAtTheLineRate) {
  Transmitter tx(960.0, {});
  tx.enqueue(bytes_of(3000));
  // The line counts as idle until now, so this takes a single byte, which unsend returns in full.
  const std::vector<std::uint8_t> out = tx.take_due(1000);
  tx.unsend(out, 0);  // a host that holds the line open without reading
  EXPECT_EQ(tx.pending(), 3000u);
  // Four seconds later the host reads again: the queue does not pour out at once.
  EXPECT_EQ(tx.take_due(5000).front(), 0);
  // Kept credit for the four full seconds would be 3840 bytes, enough to empty the queue in one
  // go.
  EXPECT_NEAR(static_cast<double>(tx.take_due(6000).size()), 960.0, 2.0);
}

// Each row turns on one kind of fault, so its effect on the frame size can be checked alone. The
// bounds on good make sure that some of the 400 frames are damaged and some are not.
TEST(RxsimFaults, SameSeedSameDamageAndOnlyAsAsked) {
  const Frame frame = encode_announcement(1);
  struct Row {
    const char* legend;
    FaultRates rates;
  } rows[] = {
      {"bit errors", {0.05, 0.0, 0.0, 7}},
      {"stray bytes", {0.0, 0.5, 0.0, 7}},
      {"cut frames", {0.0, 0.0, 0.5, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    FaultInjector a(row.rates), b(row.rates);
    FaultRates other_seed = row.rates;
    other_seed.seed = 8;
    FaultInjector c(other_seed);
    std::vector<std::uint8_t> sa, sb, sc;
    std::size_t good = 0;
    for (int i = 0; i < 400; ++i) {
      const auto x = a.apply(frame), y = b.apply(frame), z = c.apply(frame);
      sa.insert(sa.end(), x.begin(), x.end());
      sb.insert(sb.end(), y.begin(), y.end());
      sc.insert(sc.end(), z.begin(), z.end());
      good += x == frame;
      if (row.rates.corrupt > 0.0) {
        EXPECT_EQ(x.size(), frame.size());
      }
      if (row.rates.drop > 0.0) {
        EXPECT_LE(x.size(), frame.size());
      }
      if (row.rates.garbage > 0.0) {
        // Compared from the back, because stray bytes go in front and the frame itself must stay
        // intact behind them.
        EXPECT_TRUE(std::equal(frame.rbegin(), frame.rend(), x.rbegin()));
        EXPECT_LE(x.size(), frame.size() + 8);
      }
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    EXPECT_GT(good, 50u);
    EXPECT_LT(good, 380u);
    // Whatever the damage, the frames that get through are whole and checked.
    std::size_t whole = 0;
    FrameSplitter splitter([&](std::span<const std::uint8_t> f) {
      EXPECT_TRUE(std::equal(f.begin(), f.end(), frame.begin(), frame.end()));
      ++whole;
    });
    splitter.push(sa);
    EXPECT_GT(whole, 0u);
  }
  FaultInjector none(FaultRates{});
  EXPECT_EQ(none.apply(frame), frame);
}

// A bad checksum, a zero length and a missing line feed are the three rejects. The lone '$' in the
// noise and the unfinished frame at the end are not counted.
TEST(RxsimFrameSplitter, SplitsCheckedFramesFromAnyCut) {
  const Frame a = encode_announcement(0), b = encode_msg85(1, SetupRecord{});
  std::vector<std::uint8_t> stream{'x', '$', 'y'};
  stream.insert(stream.end(), a.begin(), a.end());
  Frame bad = b;
  bad[10] ^= 0x01;  // checksum wrong
  stream.insert(stream.end(), bad.begin(), bad.end());
  stream.insert(stream.end(), {'$', '$', 0x00, 0x00});  // L = 0
  Frame no_line_feed = b;
  ASSERT_EQ(no_line_feed.size(), b.size());
  no_line_feed.back() = 0x0D;  // the checksum is right, the line feed is not there
  // The intact copy of b follows directly, so rejecting this frame must not swallow the start of
  // the next.
  stream.insert(stream.end(), no_line_feed.begin(), no_line_feed.end());
  stream.insert(stream.end(), b.begin(), b.end());
  stream.insert(stream.end(), a.begin(), a.begin() + 5);  // cut off at the end
  // Pieces of one and three bytes split frame headers and checksums across calls of push, which
  // must not change the result.
  for (std::size_t piece : {1u, 3u, 1000u}) {
    SCOPED_TRACE(piece);
    std::vector<Frame> got;
    FrameSplitter s([&](std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      s.push(std::span<const std::uint8_t>(stream).subspan(at, std::min(piece, stream.size() - at)));
    }
    EXPECT_EQ(got, (std::vector<Frame>{a, b}));
    EXPECT_EQ(s.rejected(), 3u);
  }
}

}  // namespace
}  // namespace qx::rxsim
