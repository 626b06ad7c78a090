/*
 * Checks that frames are cut out of a raw byte stream in the same way however the stream is
 * divided. Streams are joined from whole, damaged and truncated frames and stray bytes, then run
 * through reference_walk, a plain byte-by-byte parser, and through a LogFrameWalker fed block by
 * block, and the results are compared. A walker is driven by one supply() and then next() until it
 * yields nothing; its reject counters and pending count are read after that. The last tests run
 * LogFrameScanner over a stdio file, including one that cannot be read.
 */
#include "log_frame_scanner.h"

#include "test_frames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::Bytes;

// Frames here default to a body of 0x11, so that a body byte is never mistaken for a zero fill.
Bytes make_frame(std::uint8_t type, std::size_t total, std::uint8_t fill = 0x11) {
  return test::make_frame(type, total, fill);
}

Bytes cat(std::initializer_list<Bytes> parts) { return test::concat(parts); }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The walk as written for a file read byte by byte, the way the log scanner is described: the
// reference the block walker must agree with however the stream is cut.
std::vector<Bytes> reference_walk(const Bytes& in) {
  std::vector<Bytes> frames;
  std::size_t pos = 0;
  const auto at_end = [&] { return pos >= in.size(); };
  for (;;) {
    if (at_end()) break;
    const std::uint8_t f = in[pos++];
    std::uint8_t g = 0;
    if (f == '$') {
      if (at_end()) break;
      g = in[pos++];
    }
    // After a '$' the bytes are taken as a pair: in "$x$$" the x uses up the first '$', and the
    // header is found at the third byte. Any other byte is dropped alone, since g is still 0.
    if (f != '$' || g != '$') continue;
    if (in.size() - pos < 2) break;
    const std::uint16_t length = read_be16(&in[pos]);
    pos += 2;
    // A refused length costs only the four header bytes. The search goes on right behind them, in
    // what would have been the body.
    if (!is_log_frame_length(length)) continue;
    if (in.size() - pos < length) break;  // cut by the end of the file
    // pos stands just past the length field, so the frame starts 4 bytes back and holds length + 4
    // bytes: L = 46 gives a frame of 50.
    Bytes frame(in.begin() + static_cast<std::ptrdiff_t>(pos - 4),
                in.begin() + static_cast<std::ptrdiff_t>(pos + length));
    // Moves past the body before the frame is judged, so a rejected frame is skipped whole and a
    // frame nested in its body is not found.
    pos += length;
    const std::size_t total = frame.size();
    std::uint8_t sum = 0;
    // XOR over everything except the last two bytes, which are the sum itself and the line feed.
    for (std::size_t i = 0; i + 2 < total; ++i) sum ^= frame[i];
    if (frame[total - 1] == '\n' && sum == frame[total - 2]) frames.push_back(frame);
  }
  return frames;
}

// Feeds `in` to a walker in blocks of the given sizes (cycled) and collects the frames.
std::vector<Bytes> walk_in_blocks(const Bytes& in, const std::vector<std::size_t>& sizes) {
  LogFrameWalker walker;
  std::vector<Bytes> frames;
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < in.size(); ++i) {
    // The last block is cut to what is left of the stream. sizes must not be empty, and at least
    // one entry must be nonzero, or pos would stop advancing.
    const std::size_t size = std::min(sizes[i % sizes.size()], in.size() - pos);
    walker.supply(std::span<const std::uint8_t>(in.data() + pos, size));
    pos += size;
    while (auto frame = walker.next()) frames.emplace_back(frame->begin(), frame->end());
  }
  return frames;
}

// The three frames differ in type, length and fill, so a wrong or misplaced frame shows up in a
// comparison. None of the fills is '$' (0x24), which would look like the start of a header.
const Bytes kFix = make_frame(0x81, 50);
const Bytes kTime = make_frame(0x82, 16, 0x22);
const Bytes kTrack = make_frame(0x83, 74, 0x33);

TEST(LogFrameLength, AcceptsOnlyTheOutputMessageLengths) {
  // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would not
  // end.
  for (int length = 0; length <= 0xFFFF; ++length) {
    const bool expected =
        length == 12 || length == 20 || length == 46 || length == 70 || length == 1028;
    ASSERT_EQ(is_log_frame_length(static_cast<std::uint16_t>(length)), expected) << length;
  }
}

TEST(LogFrameWalker, YieldsExactlyTheValidFrames) {
  Bytes bad_sum = kFix;
  bad_sum[20] ^= 0x01;
  Bytes no_line_feed = kTime;
  // The checksum does not cover the last byte, so the sum stays right and the terminator is the
  // one thing wrong with this frame.
  no_line_feed.back() = '\r';
  append_checksum(no_line_feed, no_line_feed.size() - 2);
  // A damaged almanac frame whose body holds a whole, valid time frame: never looked at again.
  Bytes damaged_almanac = make_frame(0x86, 1032);
  std::copy(kTime.begin(), kTime.end(), damaged_almanac.begin() + 100);
  // Index 1030 is total - 2, the checksum byte. Inverting it makes it wrong whatever the sum was.
  damaged_almanac[1030] ^= 0xFF;
  const Bytes short_l10 = make_frame(0x84, 14);  // L = 10, right checksum and line feed
  // The two 0x24 cancel out, and 0x06 ^ 0x02 ^ 0x85 = 0x81, so the checksum is right and the
  // length alone gets this frame skipped.
  const Bytes example_l6 = {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A};

  struct Case {
    const char* legend;
    Bytes stream;
    std::vector<Bytes> frames;
  };
  const std::vector<Case> cases = {
      {"one frame", kFix, {kFix}},
      {"frames back to back", cat({kFix, kTime, kTrack}), {kFix, kTime, kTrack}},
      {"each accepted length",
       cat({make_frame(0x82, 16), make_frame(0x84, 24), make_frame(0x81, 50), make_frame(0x83, 74),
            make_frame(0x86, 1032)}),
       {make_frame(0x82, 16), make_frame(0x84, 24), make_frame(0x81, 50), make_frame(0x83, 74),
        make_frame(0x86, 1032)}},
      {"garbage before and between",
       cat({text("xyz\n$"), text("a"), kFix, text("$"), text("q"), kTime}),
       {kFix, kTime}},
      {"$x$$ starts the frame at the third byte", cat({text("$x"), kFix}), {kFix}},
      {"a lone $ before a frame takes its first $ (no backtracking)",
       cat({text("$"), kFix, kTime}),
       {kTime}},
      {"L = 10 skipped despite a right checksum", cat({short_l10, kTime}), {kTime}},
      {"L = 6 command frame skipped", cat({example_l6, kTime}), {kTime}},
      {"wrong checksum skipped, next frame kept", cat({bad_sum, kTime}), {kTime}},
      {"missing line feed skipped", cat({no_line_feed, kTrack}), {kTrack}},
      {"frame inside a rejected frame is not found", cat({damaged_almanac, kFix}), {kFix}},
      {"frame cut by the end of the file",
       cat({kFix, Bytes(kTrack.begin(), kTrack.end() - 1)}),
       {kFix}},
      {"header cut by the end of the file", cat({kFix, text("$$\x00")}), {kFix}},
      {"$ as the last byte", cat({kTime, text("$")}), {kTime}},
      {"empty stream", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(reference_walk(c.stream), c.frames);
    // A size larger than the stream is cut down by walk_in_blocks, so this run hands over
    // everything in a single block.
    EXPECT_EQ(walk_in_blocks(c.stream, {c.stream.size() + 1}), c.frames);
    EXPECT_EQ(walk_in_blocks(c.stream, {1}), c.frames);
    EXPECT_EQ(walk_in_blocks(c.stream, {3, 1, 7, 2}), c.frames);
  }
}

// What the walker rejected and holds at the end, however the stream is cut.
struct Rejects {
  std::uint64_t bad_length = 0;
  // A missing line feed is counted here too, even when the sum is right.
  std::uint64_t bad_checksum = 0;
  // Bytes kept back from an unfinished header or frame: 73 when a 74-byte frame lacks its last
  // byte, 2 after a bare "$$".
  std::size_t pending = 0;
  bool operator==(const Rejects&) const = default;
};

Rejects rejects_in_blocks(const Bytes& in, std::size_t block) {
  LogFrameWalker walker;
  // block must not be 0, or pos would stand still. Frames are thrown away here, but next() still
  // has to be called until it is empty, since the counts are read once everything has been walked.
  for (std::size_t pos = 0; pos < in.size(); pos += block) {
    walker.supply(std::span<const std::uint8_t>(in.data() + pos, std::min(block, in.size() - pos)));
    while (walker.next()) {
    }
  }
  return {walker.bad_length(), walker.bad_checksum(), walker.pending()};
}

TEST(LogFrameWalker, CountsRejectedHeadersAndFrames) {
  Bytes bad_sum = kFix;
  bad_sum[20] ^= 0x01;
  Bytes no_line_feed = kTime;
  no_line_feed.back() = '\r';
  append_checksum(no_line_feed, no_line_feed.size() - 2);
  struct Case {
    const char* legend;
    Bytes stream;
    Rejects expected;
  };
  const std::vector<Case> cases = {
      {"clean frames", cat({kFix, kTime, kTrack}), {0, 0, 0}},
      {"garbage without a header", cat({text("xyz$a\n"), kFix}), {0, 0, 0}},
      {"L = 10 and L = 6", cat({make_frame(0x84, 14), test::kTenByteFrame, kTime}), {2, 0, 0}},
      {"wrong checksum and no line feed", cat({bad_sum, kTime, no_line_feed}), {0, 2, 0}},
      // "$" + the frame's "$$" reads as "$$" with L = 0x2400; its frame is then garbage.
      {"a lone $ before a frame", cat({text("$"), kFix, kTime}), {1, 0, 0}},
      {"frame cut by the end", cat({kFix, Bytes(kTrack.begin(), kTrack.end() - 1)}), {0, 0, 73}},
      {"header cut by the end", cat({kFix, text("$$")}), {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    for (std::size_t block : {c.stream.size(), std::size_t{1}, std::size_t{7}})
      EXPECT_EQ(rejects_in_blocks(c.stream, block), c.expected) << "block " << block;
  }
}

TEST(LogFrameWalker, EverySplitIntoTwoBlocksGivesTheSameFrames) {
  Bytes bad = kTrack;
  // Byte 40 lies in the body, so the header still reads well and the frame is refused by its
  // checksum.
  bad[40] ^= 0x10;
  const Bytes stream = cat({text("$x$"), kFix, text("$$\x00\x07"), kTime, bad,
                            make_frame(0x86, 1032), text("$"), kTrack});
  const std::vector<Bytes> whole = walk_in_blocks(stream, {stream.size()});
  // Ties the uncut walk to the reference first, so that each split below, compared with whole, is
  // tied to it as well.
  ASSERT_EQ(whole, reference_walk(stream));
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // The second size is larger than the remainder and is cut to it, which gives exactly two
    // blocks, neither of them empty.
    ASSERT_EQ(walk_in_blocks(stream, {cut, stream.size()}), whole);
  }
}

TEST(LogFrameWalker, AgreesWithTheByteWalkOnRandomStreams) {
  // The fixed seed repeats the same streams on each run with the same standard library, so a
  // failing round can be run again.
  std::mt19937 rng(770);
  const std::vector<Bytes> pieces = {kFix,
                                     kTime,
                                     kTrack,
                                     make_frame(0x85, 24),
                                     make_frame(0x86, 1032),
                                     text("$"),
                                     text("$$"),
                                     text("$$\x00\x0c"),
                                     text("$$\x00\x2e"),
                                     text("\n")};
  for (int round = 0; round < 300; ++round) {
    Bytes stream;
    const int count = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int i = 0; i < count; ++i) {
      Bytes piece = pieces[rng() % pieces.size()];
      if (rng() % 4 == 0)
        piece[rng() % piece.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      // Truncation can leave an empty piece, so it has to come after the bit flip, where
      // piece.size() is a divisor. The new size is always smaller than the old one.
      if (rng() % 5 == 0) piece.resize(rng() % piece.size());
      stream.insert(stream.end(), piece.begin(), piece.end());
    }
    // The + 1 keeps each size above 0. Mixing sizes up to 100, 2000 and 5 puts cuts inside headers
    // as well as between frames.
    const std::vector<std::size_t> blocks = {rng() % 100 + 1, rng() % 2000 + 1, rng() % 5 + 1};
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(walk_in_blocks(stream, blocks), reference_walk(stream));
  }
}

TEST(LogFrameWalker, HoldsTheUnfinishedFrameAtTheEndOfABlock) {
  LogFrameWalker walker;
  walker.supply(std::span<const std::uint8_t>(kFix.data(), 30));
  EXPECT_FALSE(walker.next());
  // next() found no whole frame among the 30 of 50 bytes, and it must keep them: the second supply
  // brings only the other 20.
  EXPECT_EQ(walker.pending(), 30u);
  walker.supply(std::span<const std::uint8_t>(kFix.data() + 30, kFix.size() - 30));
  auto frame = walker.next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(Bytes(frame->begin(), frame->end()), kFix);
  EXPECT_EQ(walker.pending(), 0u);
}

// Gives each test an empty temporary file of its own, which the system removes once it is closed.
// A test may put another stream in file_, as TearDown closes whatever is there.
class LogFrameScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp has failed, and file_ is null then.
    if (file_ != nullptr) std::fclose(file_);
  }
  void write(const Bytes& bytes) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file_), bytes.size());
    // C streams need a reposition between writing and reading, and the scanner has to start at the
    // first byte.
    std::rewind(file_);
  }
  std::vector<Bytes> scan_all(LogFrameScanner& scanner) {
    std::vector<Bytes> frames;
    while (auto frame = scanner.next()) frames.emplace_back(frame->begin(), frame->end());
    return frames;
  }
  std::FILE* file_ = nullptr;
};

TEST_F(LogFrameScannerTest, ReadsTheFileInBlocksOfAnySize) {
  Bytes stream;
  for (int i = 0; i < 50; ++i) stream = cat({stream, kFix, text("zz"), kTime, kTrack});
  // Each round adds 50 + 2 + 16 + 74 = 142 bytes, so the stream is 7100 bytes plus this cut frame
  // of 20. The tail yields no frame, which leaves 50 * 3 = 150.
  stream = cat({stream, Bytes(kFix.begin(), kFix.begin() + 20)});
  const std::vector<Bytes> expected = reference_walk(stream);
  ASSERT_EQ(expected.size(), 150u);
  write(stream);
  for (std::size_t block :
       {std::size_t{1}, std::size_t{7}, std::size_t{4096}, LogFrameScanner::kDefaultBlockSize}) {
    SCOPED_TRACE("block " + std::to_string(block));
    // The scanner before this one left the file at its end.
    std::rewind(file_);
    LogFrameScanner scanner(file_, block);
    EXPECT_EQ(scan_all(scanner), expected);
    EXPECT_FALSE(scanner.next());  // stays at the end
    // Garbage and the cut tail count as read too: 7120 bytes, not just those of the yielded
    // frames.
    EXPECT_EQ(scanner.bytes_read(), stream.size());
    EXPECT_FALSE(scanner.read_failed());
  }
}

TEST_F(LogFrameScannerTest, ReportsAReadError) {
  std::fclose(file_);
  file_ = std::fopen("/dev/null", "wb");  // open, but not for reading
  ASSERT_NE(file_, nullptr);
  LogFrameScanner scanner(file_);
  // The caller sees the same empty result as at the end of a file, so read_failed() is what tells
  // the two apart.
  EXPECT_FALSE(scanner.next());
  EXPECT_TRUE(scanner.read_failed());
}

}  // namespace
}  // namespace qx
