// The 81/82 pairing check: the offset between the two clocks, learnt in one pass.
#include "epoch_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// An epoch whose 81 is of GPS second `fix_s` of the week and whose 82 (UTC) of second `tod`.
Epoch paired(std::int64_t fix_ms, std::int32_t tod, std::uint8_t time_kind = 1) {
  Epoch e;
  e.tow = static_cast<std::int32_t>(fix_ms);
  e.tod = tod;
  e.time_kind = time_kind;
  return e;
}

// The verdicts of a run of epochs with these offsets d (81 second - 82 second), as "+" trusted
// and "-" rejected; -1 stands for an 82 without a time.
std::string verdicts(const std::vector<int>& offsets) {
  PairingCheck check;
  std::string out;
  std::int32_t tod = 40000;
  for (const int d : offsets) {
    ++tod;
    const Epoch e = d < 0 ? paired(std::int64_t{tod} * 1000, tod, 0)
                          : paired((std::int64_t{tod} + d) * 1000 + 3 * 86'400'000, tod);
    out += check.check(e) ? '+' : '-';
  }
  return out;
}

TEST(PairingCheck, LearnsTheOffsetAndRejectsOtherPairings) {
  struct Case {
    const char* legend;
    std::vector<int> offsets;
    const char* verdicts;
  };
  const Case cases[] = {
      {"sound epochs", {18, 18, 18, 18, 18}, "+++++"},
      {"before an offset is set every pairing is trusted", {18, 17, 18, 17, 18, 18, 18, 17},
       "+++++++-"},
      {"an 81 of second t with the 82 of t + 1 after lost frames",
       {18, 18, 18, 17, 17, 18, 17, 18}, "+++--+-+"},
      {"a burst of 9 cannot move it", {18, 18, 18, 17, 17, 17, 17, 17, 17, 17, 17, 17, 18},
       "+++---------+"},
      {"a leap second: the 10th epoch moves it",
       {17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 17},
       "+++---------++-"},
      {"an 82 without a time is trusted and breaks no run", {18, -1, 18, -1, 18, 17},
       "+++++-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(verdicts(c.offsets), c.verdicts);
  }
}

TEST(PairingCheck, TheOffsetIsAWholeSecondOfTheDay) {
  // Rounded to the nearest second; taken modulo a day (GPS day 3 against the 82's midnight).
  EXPECT_EQ(pairing_offset(paired(45296499, 45278)), 18);
  EXPECT_EQ(pairing_offset(paired(45296500, 45278)), 19);
  EXPECT_EQ(pairing_offset(paired(3 * 86'400'000 + 10'000, 86390)), 20);
  EXPECT_EQ(pairing_offset(paired(86'399'000, 0)), 86399);
  // Local time three hours east of UTC: GPS - local is 18 s - 3 h.
  EXPECT_EQ(pairing_offset(paired(50'018'000, 50'000 + 3 * 3600, 2)), 86400 - 3 * 3600 + 18);
  EXPECT_FALSE(pairing_offset(paired(1000, 1, 3)));
}

TEST(PairingCheck, ARejectedEpochKeepsItsTimeAndSatellitesButNoFix) {
  PairingCheck check;
  Epoch e = paired(0, 0);
  e.fix_sats = 4;
  e.fix_prn = {5, 12, 17, 30};
  e.year = 2026, e.month = 3, e.day = 1;
  for (int s = 1; s <= 3; ++s) {
    e.tow = (s + 18) * 1000;
    e.tod = e.second = static_cast<std::uint8_t>(s);
    ASSERT_EQ(checked_facts(check, e).fix.kind, FixKind::fix_3d);
  }
  e.tod = e.second = 5;  // the 81 of second 4 with the 82 of second 5
  e.tow = 22000;
  const EpochFacts f = checked_facts(check, e);
  EXPECT_TRUE(f.mispaired);
  EXPECT_EQ(f.fix.kind, FixKind::none);
  EXPECT_FALSE(f.position);
  EXPECT_FALSE(f.altitude_m);
  EXPECT_FALSE(f.velocity);
  ASSERT_TRUE(f.utc);
  EXPECT_EQ(f.utc->second, 5);
  EXPECT_EQ(f.fix_sats, 4);
}

}  // namespace
}  // namespace qx
