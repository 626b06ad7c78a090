// The measurement point: the first byte after a quiet spell, corrected for the bytes after it.
#include "burst_start.h"

#include <gtest/gtest.h>

namespace qx::qxd {
namespace {

using namespace std::chrono_literals;
using WallTime = BurstStart::WallTime;

const WallTime t0{std::chrono::seconds(1'772'368'496)};

TEST(BurstStart, TheFirstByteIsTheWakeLessTheBytesAfterIt) {
  struct Case {
    const char* legend;
    int baud;
    std::size_t count;
    std::chrono::nanoseconds back;
  };
  const Case cases[] = {
      {"one byte: the wake itself", 9600, 1, 0ns},
      {"a sync and length: 3 bytes after", 9600, 4, 3'124'998ns},  // 3 x 1.041666 ms
      {"a whole 81 at 9600", 9600, 50, 49 * 1'041'666ns},
      {"a whole 81 at 1200", 1200, 50, 49 * 8'333'333ns},
      {"at 115200", 115200, 16, 15 * 86'805ns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    BurstStart burst(c.baud);
    burst.opened(t0);
    burst.read(t0 + 400ms, 16, true);  // the end of a burst
    const WallTime wake = t0 + 1250ms;
    burst.read(wake, c.count, true);
    ASSERT_EQ(burst.point_for(wake), wake - c.back);
  }
}

TEST(BurstStart, OnlyAQuietSpellOf100MsStartsABurst) {
  BurstStart burst(9600);
  burst.opened(t0);
  burst.read(t0 + 50ms, 4, true);  // less than 100 ms after the opening: maybe mid-burst
  EXPECT_FALSE(burst.point_for(t0 + 50ms));
  const WallTime start = t0 + 150ms;  // 100 ms after the byte before, to the first byte
  burst.read(start + 3 * burst.byte_time(), 4, true);
  EXPECT_EQ(burst.point_for(t0 + 150ms), start);
  burst.read(t0 + 249ms, 1, true);  // 99 ms after the first: the same burst
  EXPECT_EQ(burst.point_for(t0 + 249ms), start);
  burst.read(t0 + 348ms, 1, true);  // 99 ms after the byte before: still the same
  EXPECT_EQ(burst.point_for(t0 + 348ms), start);
  EXPECT_FALSE(burst.point_for(start - 1ns));   // a frame read before the burst began
  EXPECT_FALSE(burst.point_for(start + 1s));    // a line busy for a second names no second
  burst.used();
  EXPECT_FALSE(burst.point_for(t0 + 350ms));  // one sample per burst

  burst.read(t0 + 448ms + 2 * burst.byte_time(), 3, true);  // exactly 100 ms
  EXPECT_EQ(burst.point_for(t0 + 500ms), t0 + 448ms);
}

TEST(BurstStart, AStartNotSeenByAWaitOrAfterALossIsNotMeasured) {
  BurstStart burst(9600);
  burst.opened(t0);
  burst.read(t0 + 500ms, 10, false);  // a busy pass found them: they came some time before
  EXPECT_FALSE(burst.point_for(t0 + 500ms));
  burst.read(t0 + 1500ms, 10, true);
  EXPECT_TRUE(burst.point_for(t0 + 1500ms));
  burst.lost();
  EXPECT_FALSE(burst.point_for(t0 + 1500ms));
  burst.read(t0 + 3000ms, 1, true);  // bytes before the line was opened again count for nothing
  EXPECT_FALSE(burst.point_for(t0 + 3000ms));
  burst.opened(t0 + 3100ms);
  burst.read(t0 + 3300ms, 1, true);
  EXPECT_EQ(burst.point_for(t0 + 3300ms), t0 + 3300ms);
}

}  // namespace
}  // namespace qx::qxd
