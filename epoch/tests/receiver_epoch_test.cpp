// Epoch assembly from frames, the fix kind and the gap rule.
#include "receiver_epoch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "epoch_facts.h"
#include "epoch_gaps.h"
#include "test_frames.h"
#include "track_segments.h"

namespace qx {
namespace {

using test::Bytes;
using test::make_frame;
using test::set_bytes;

// The time of week goes in at bytes 7 to 10, high byte first: 500000000 is 0x1DCD6500, written as
// 1D CD 65 00.
Bytes fix(std::uint8_t format, std::uint8_t flags, std::uint32_t tow_ms) {
  Bytes f = make_frame(0x81, kMsg81Total);
  set_bytes(f, 5, {format, flags, static_cast<std::uint8_t>(tow_ms >> 24),
                   static_cast<std::uint8_t>(tow_ms >> 16), static_cast<std::uint8_t>(tow_ms >> 8),
                   static_cast<std::uint8_t>(tow_ms)});
  return f;
}

// The year takes two bytes, high byte first: 1999 is 0x07CF, written as 07 CF.
Bytes time_date(std::uint8_t kind, std::uint16_t year, std::uint8_t month, std::uint8_t day,
                std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
  Bytes f = make_frame(0x82, kMsg82Total);
  set_bytes(f, 5, {kind, static_cast<std::uint8_t>(year >> 8), static_cast<std::uint8_t>(year), month,
                   day, hour, minute, second});
  return f;
}

// Channel records are six bytes each from byte 12, so record 9 starts at 12 + 54 = 66. Filling one
// record at each end of the range shows up a wrong stride.
Bytes tracking() {
  Bytes f = make_frame(0x83, kMsg83Total);
  set_bytes(f, 10, {9, 7});  // above the mask, tracked
  set_bytes(f, 12, {0x83, 17, 120, 45, 255, 3});
  set_bytes(f, 12 + 6 * 9, {0x01, 32, 0, 5, 1, 9});
  return f;
}

// The default flags of 0 name setup record 0 as the one in use; 0x08 names record 1.
Bytes health(std::uint8_t mode, std::uint8_t flags = 0) {
  Bytes f = make_frame(0x84, kMsg84Total);
  set_bytes(f, 6, {1, 3});  // software version 1.3
  set_bytes(f, 10, {mode, flags});
  return f;
}

// The last rate is 5 + sub_type, so record 0 carries 5 and record 1 carries 6. The offset is
// signed but travels as one byte: -20 goes in as 236.
Bytes setup(std::uint8_t sub_type, std::int8_t offset, std::uint8_t nav_mode, std::uint8_t flags) {
  Bytes f = make_frame(0x85, kMsg85Total);
  set_bytes(f, 5, {sub_type, 1, 0, 2, static_cast<std::uint8_t>(5 + sub_type)});  // rates
  set_bytes(f, 15, {static_cast<std::uint8_t>(offset)});
  set_bytes(f, 20, {nav_mode, flags});
  return f;
}

// Applies the frames in order; the number of epochs they completed.
int feed(Epoch& e, const std::vector<Bytes>& frames) {
  int epochs = 0;
  // The epoch belongs to the caller, so a second feed carries on from what the frames of the first
  // left in it.
  for (const Bytes& f : frames) epochs += add_to_epoch(e, f) ? 1 : 0;
  return epochs;
}

// The 83 comes last because it closes the epoch. The time of day is derived from the 82: 23 * 3600
// + 59 * 60 + 58 = 86398. With no 84 or 85 fed, mode and setup must read as absent.
TEST(ReceiverEpoch, TakesTheFieldsTheExportsNeed) {
  Epoch e;
  ASSERT_EQ(feed(e, {fix(0x74, 0x1D, 500000000), time_date(2, 1999, 12, 31, 23, 59, 58),
                     tracking()}),
            1);
  EXPECT_EQ(e.output_format, 0x74);
  EXPECT_EQ(e.position_format, kPositionUtm);
  EXPECT_EQ(e.fix_flags, 0x1D);
  EXPECT_EQ(e.dr, 1);
  EXPECT_EQ(e.tow, 500000000);
  EXPECT_EQ(e.time_kind, 2);
  EXPECT_EQ(e.year, 1999);
  EXPECT_EQ(e.month, 12);
  EXPECT_EQ(e.day, 31);
  EXPECT_EQ(e.tod, 86398);
  EXPECT_EQ(e.above_mask, 9);
  EXPECT_EQ(e.tracked, 7);
  const EpochChannel first = e.channel[0];
  EXPECT_EQ(first.state, 0x83);
  EXPECT_EQ(first.prn, 17);
  EXPECT_EQ(first.signal, 120);
  EXPECT_EQ(first.elevation, 45);
  EXPECT_EQ(first.azimuth, 255);
  EXPECT_EQ(first.accuracy, 3);
  EXPECT_EQ(e.channel[9].prn, 32);
  EXPECT_EQ(e.channel[5].state, 0);
  EXPECT_FALSE(e.mode_seen);
  EXPECT_EQ(epoch_setup(e), nullptr);
}

TEST(ReceiverEpoch, ModeAndSetupsLastAcrossEpochs) {
  Epoch e;
  feed(e, {health(4), setup(0, -20, 0, 0x03), fix(0, 0, 1000), time_date(1, 2026, 3, 1, 12, 0, 0),
           tracking()});
  ASSERT_TRUE(e.mode_seen);
  EXPECT_EQ(e.receiver_mode, 4);
  EXPECT_EQ(e.sw_major, 1);
  EXPECT_EQ(e.sw_minor, 3);
  ASSERT_NE(epoch_setup(e), nullptr);
  EXPECT_EQ(epoch_setup(e)->local_offset, -20);
  EXPECT_EQ(epoch_setup(e)->rates, (std::array<std::uint8_t, 4>{1, 0, 2, 5}));
  EXPECT_TRUE(epoch_setup(e)->magnetic_heading);
  EXPECT_TRUE(epoch_setup(e)->local_time);
  // The next epoch has no 84 or 85 of its own: the latest ones still describe it.
  ASSERT_EQ(feed(e, {fix(0, 0, 2000), time_date(1, 2026, 3, 1, 12, 0, 1), tracking()}), 1);
  EXPECT_EQ(e.receiver_mode, 4);
  EXPECT_EQ(epoch_setup(e)->local_offset, -20);
}

// A new 84 alone switches the answer from offset 4 to 8 with no new 85, so both records have to be
// kept, not just the latest.
TEST(ReceiverEpoch, TheSetupInUseIsTheOneTheHealthMessageNames) {
  Epoch e;
  feed(e, {setup(0, 4, 0, 0x00), setup(1, 8, 2, 0x01)});
  EXPECT_EQ(epoch_setup(e)->local_offset, 8) << "no 84 yet: the latest record";
  feed(e, {health(4, 0x00)});
  EXPECT_EQ(epoch_setup(e)->local_offset, 4) << "RAM in use: record 0";
  feed(e, {health(4, 0x08)});
  EXPECT_EQ(epoch_setup(e)->local_offset, 8) << "NVRAM in use: record 1";
  Epoch only_ram;
  feed(only_ram, {health(4, 0x08), setup(0, 4, 0, 0)});
  EXPECT_EQ(epoch_setup(only_ram)->local_offset, 4) << "the record in use never came";
}

// In the last feed the first 83 finds an 81 but no 82 and drops that 81. The 82 that follows is
// then without a partner when the second 83 comes, so the count stays 0.
TEST(ReceiverEpoch, FramesOfTheWrongLengthOrSubTypeAreIgnored) {
  Epoch e;
  Bytes short_health = make_frame(0x84, kMsg84Total - 1);
  // A mode is written into the short frame so that taking it by mistake would show in mode_seen.
  set_bytes(short_health, 10, {4});
  feed(e, {short_health, setup(2, 4, 0, 0)});
  EXPECT_FALSE(e.mode_seen);
  EXPECT_EQ(epoch_setup(e), nullptr);
  // An 83 without both an 81 and a 82 completes nothing and clears what was there.
  EXPECT_EQ(feed(e, {fix(0, 0, 1000), tracking(), time_date(1, 2026, 3, 1, 0, 0, 0), tracking()}),
            0);
}

// The cases fix the order of the tests: age first, then dead reckoning, then a satellite count of
// 1 to 10. Dead reckoning skips the count, so it holds with 0 satellites. The differential flag
// needs a fix as well as RTCM: with an old fix it stays false.
TEST(EpochFix, FromTheEpochsOwn81Alone) {
  struct Case {
    const char* legend;
    std::uint8_t flags;
    std::uint16_t sats;
    FixKind kind;
    int dimensions;
    bool differential;
  };
  const Case cases[] = {
      {"3D", 0, 4, FixKind::fix_3d, 3, false},
      {"2D", kFix2d, 3, FixKind::fix_2d, 2, false},
      {"3D with RTCM", kFixRtcm, 7, FixKind::fix_3d, 3, true},
      {"ten satellites", 0, 10, FixKind::fix_3d, 3, false},
      {"over 5 s old", kFixOlder5s, 4, FixKind::none, 0, false},
      {"over 20 s old alone", kFixOlder20s | kFixRtcm, 4, FixKind::none, 0, false},
      {"old wins over dead reckoning", kFixOlder5s | kFixDeadReckoning, 4, FixKind::none, 0,
       false},
      {"no satellite named", 0, 0, FixKind::none, 0, false},
      {"eleven satellites", kFix2d, 11, FixKind::none, 0, false},
      {"dead reckoning in 2D", kFixDeadReckoning | kFix2d, 4, FixKind::dead_reckoning, 2, false},
      {"dead reckoning with no satellite", kFixDeadReckoning, 0, FixKind::dead_reckoning, 3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    for (const std::uint8_t mode : {0, 4, 7}) {  // the 84's mode does not decide
      Epoch e;
      // Mode 0 doubles as the case of no 84 seen yet.
      e.mode_seen = mode != 0;
      e.receiver_mode = mode;
      e.fix_flags = c.flags;
      e.fix_sats = c.sats;
      const EpochFix f = epoch_fix(e);
      EXPECT_EQ(f.kind, c.kind);
      EXPECT_EQ(f.dimensions, c.dimensions);
      EXPECT_EQ(f.differential, c.differential);
    }
  }
}

// The steps at which GapRule says "gap" for points at these times (ms).
std::vector<int> gaps_at(const std::vector<std::int32_t>& times) {
  GapRule rule;
  std::vector<int> gaps;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Index i is the step from point i - 1 to point i, so a gap is reported at the point after it.
    if (rule.step(times[i])) gaps.push_back(static_cast<int>(i));
  }
  return gaps;
}

// A step is a gap when it is over three medians and at least 5 s, or when it goes back. With a 10
// s median the limit is 30000 ms, so 30000 passes and 30001 is a gap; at 1 s the 5 s minimum
// decides instead.
TEST(GapRule, OverThreeMediansAndAtLeastFiveSeconds) {
  using V = std::vector<int>;
  EXPECT_EQ(gaps_at({0, 1000, 2000, 3000, 7000, 8000, 14000, 15000}), V{6})
      << "4 s is over three medians but under 5 s; 6 s is a gap";
  EXPECT_EQ(gaps_at({0, 10000, 20000, 30000, 40000, 55000, 86000}), V{6})
      << "at 10 s a 15 s step is no gap, 31 s is";
  EXPECT_EQ(gaps_at({0, 10000, 20000, 30000, 55000, 65000}), V{}) << "2.5 medians is no gap";
  EXPECT_EQ(gaps_at({0, 10000, 20000, 30000, 60000, 70000, 100001}), V{6})
      << "exactly three medians is no gap, just over is";
  EXPECT_EQ(gaps_at({0, 1000, 2000, 3000, 8000}), V{4}) << "5 s at 1 s is a gap";
  EXPECT_EQ(gaps_at({0, 60000}), V{}) << "the first step has no median";
  EXPECT_EQ(gaps_at({604798000, 604799000, 0, 1000}), V{}) << "the week's rollover";
  EXPECT_EQ(gaps_at({5000, 6000, 7000, 3000, 4000}), V{3}) << "a step back";
  EXPECT_EQ(gaps_at({0, 1000, 2000, 2000, 3000}), V{}) << "a repeated time";
}

// Steps are signed and wrap at the week of 604800000 ms: from 604799000 to 1000 is 2000, while
// 31000 to 21000 stays -10000.
TEST(GapRule, GivesTheLengthOfEachStep) {
  GapRule rule;
  const std::vector<std::pair<std::int32_t, std::int64_t>> points = {
      {604799000, 0}, {1000, 2000}, {31000, 30000}, {21000, -10000}};
  for (const auto& [time, step] : points) {
    rule.step(time);
    EXPECT_EQ(rule.last_step_ms(), step) << time;
  }
  rule.reset();
  rule.step(50000);
  EXPECT_EQ(rule.last_step_ms(), 0) << "no point before after a reset";
}

// Each step is judged against the median of the steps before it and then joins the window, gap or
// not. The 16th step of 10 s still sees 15 new steps against 16 old ones, median 1000, and is a
// gap; the 17th sees 16 new ones and passes.
TEST(GapRule, TakesANewRateAfterHalfTheWindow) {
  GapRule rule;
  std::int32_t t = 0;
  for (int i = 0; i < 40; ++i) rule.step(t += 1000);
  EXPECT_EQ(rule.median_ms(), 1000);
  int gaps = 0;
  for (int i = 0; i < 20; ++i) gaps += rule.step(t += 10000) ? 1 : 0;
  EXPECT_EQ(gaps, 16) << "until the 10 s steps are the median of the last 31";
  EXPECT_EQ(rule.median_ms(), 10000);
  rule.reset();
  EXPECT_FALSE(rule.step(t += 3600000)) << "after a loss of fix the next point starts afresh";
  // The reset forgets the last point but keeps the median: without one, this second step could not
  // be a gap.
  EXPECT_TRUE(rule.step(t += 3600000));
}

// The runs of a track as letters, one group per epoch: C a run ends (G at a gap), O a run opens,
// P a point; "-" for an epoch that adds nothing. -1 stands for an epoch without a position, -2
// for one whose pairing the check rejected; the others have a position and no UTC time (the
// track's clock is then the time of week).
std::string runs_of(const std::vector<std::int32_t>& times) {
  TrackSegmenter runs;
  std::string text;
  for (const std::int32_t t : times) {
    Epoch epoch;
    epoch.tow = t;
    EpochFacts facts;
    if (t >= 0) facts.position = Position{};
    // A -2 epoch also has no position, so it would end the run if the segmenter looked at the
    // position before the pairing.
    facts.mispaired = t == -2;
    const TrackStep step = runs.add(epoch, facts);
    std::string group;
    // The letters follow the order of events, so an epoch that ends one run at a gap and starts
    // the next reads GOP.
    if (step.closes) group += step.gap ? "G" : "C";
    if (step.opens) group += "O";
    if (step.point) group += "P";
    if (!text.empty()) text += ' ';
    text += group.empty() ? "-" : group;
  }
  return text;
}

// In the loss of fix case the second -1 gives "-" because the run has already ended. After the
// rejected pairing, the step to 2000 is measured from 1000.
TEST(TrackSegmenter, BreaksAtALossOfFixAndAtAGap) {
  struct Case {
    const char* legend;
    std::vector<std::int32_t> times;
    const char* runs;
  };
  const std::vector<Case> cases = {
      {"one run", {0, 1000, 2000}, "OP P P"},
      {"a repeated fix adds no point", {0, 1000, 1000, 2000}, "OP P - P"},
      {"a loss of fix ends the run", {0, 1000, -1, -1, 9000, 10000}, "OP P C - OP P"},
      {"a gap ends the run and the point opens the next", {0, 1000, 2000, 60000}, "OP P P GOP"},
      {"no gap across a loss of fix", {0, 1000, 2000, -1, 60000, 61000}, "OP P P C OP P"},
      {"nothing before the first point", {-1, 0}, "- OP"},
      {"a rejected pairing neither ends the run nor counts", {0, 1000, -2, 2000}, "OP P - P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(runs_of(c.times), c.runs);
  }
}

}  // namespace
}  // namespace qx
