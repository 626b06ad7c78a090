/*
 * Pins the checksum and big-endian helpers to values worked out by hand.
 */
#include "frame.h"

#include <gtest/gtest.h>

#include "test_frames.h"

namespace qx {
namespace {

using test::Bytes;

TEST(Frame, ChecksumOfTheTenByteFrameSkipsTheSyncBytes) {
  EXPECT_EQ(frame_checksum(test::kTenByteFrame), 0x81);
  Bytes frame = test::kTenByteFrame;
  // Cleared first, so that the comparison fails unless the checksum is really written back.
  frame[8] = 0;
  append_checksum(frame, 8);  // over offsets 0..7: the two '$' cancel
  EXPECT_EQ(frame, test::kTenByteFrame);
}

TEST(Frame, AppendChecksumWritesOnlyOffsetN) {
  Bytes buffer{0x24, 0x24, 0x01, 0x02, 0xEE, 0xEE};
  // 0x24 ^ 0x24 ^ 0x01 ^ 0x02 = 0x03 goes to offset 4; the 0xEE after it must survive.
  append_checksum(buffer, 4);
  EXPECT_EQ(buffer, (Bytes{0x24, 0x24, 0x01, 0x02, 0x03, 0xEE}));
}

TEST(Frame, BigEndianReaders) {
  const Bytes b{0xFE, 0x5B, 0x15, 0x38};
  EXPECT_EQ(read_be32(b.data()), 0xFE5B1538u);
  EXPECT_EQ(static_cast<std::int32_t>(read_be32(b.data())), -27585224);
  EXPECT_EQ(read_be16(b.data()), 0xFE5Bu);
  EXPECT_EQ(static_cast<std::int16_t>(read_be16(b.data() + 2)), 0x1538);
}

}  // namespace
}  // namespace qx
