// The SOCK record's bytes and the rule for which epochs give a sample.
#include "chrony_sample.h"

#include <cstring>

#include <gtest/gtest.h>

#include "test_frames.h"

namespace qx::qxd {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// Reads a T at a byte offset in the host's byte order. The copy avoids a cast of the byte buffer
// to T, which alignment and aliasing rules would not allow.
template <typename T>
T field(const SockRecord& record, std::size_t at) {
  T value;
  std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

TEST(SockSample, TheRecordChronydReads) {
  const WallTime host{microseconds(1'772'368'496'250'123LL)};
  const SockRecord record = encode_sock_sample(host, -0.250123);
  // Stops the test on a wrong size, since the reads below reach up to byte 36 + 4 = 40.
  ASSERT_EQ(record.size(), 40u);
  EXPECT_EQ(field<std::int64_t>(record, 0), 1'772'368'496);  // tv_sec
  EXPECT_EQ(field<std::int64_t>(record, 8), 250'123);        // tv_usec
  EXPECT_EQ(field<double>(record, 16), -0.250123);           // offset
  EXPECT_EQ(field<std::int32_t>(record, 24), 0);             // pulse
  EXPECT_EQ(field<std::int32_t>(record, 28), 0);             // leap
  EXPECT_EQ(field<std::int32_t>(record, 32), 0);             // padding
  EXPECT_EQ(field<std::uint32_t>(record, 36), 0x534f434bu);  // magic, host byte order
  // The low byte 0x4b, 'K', comes first in memory, so the magic reads backwards; this line holds
  // on little-endian hosts only.
  EXPECT_EQ(std::memcmp(record.data() + 36, "KCOS", 4), 0);  // little-endian x86-64
}

TEST(SockSample, OffsetIsReceiverTimeMinusHostTime) {
  const std::int64_t second_ms = 1'772'368'496'000LL;
  // The host's clock reads 250 ms past the receiver's second, so the offset is negative.
  EXPECT_DOUBLE_EQ(sample_offset_s(second_ms, WallTime{microseconds(second_ms * 1000 + 250'000)}), -0.25);
  // One nanosecond before the second gives +1e-9: the host time must not be cut to microseconds on
  // the way.
  EXPECT_NEAR(sample_offset_s(second_ms, WallTime{nanoseconds(second_ms * 1'000'000 - 1)}), 1e-9, 1e-12);
}

// An epoch that gives a sample: a 3D fix, UTC 2026-03-01 12:34:56 from the satellites.
EpochFacts good_facts() {
  EpochFacts f;
  f.fix.kind = FixKind::fix_3d;
  f.fix.dimensions = 3;
  f.utc = UtcFields{2026, 3, 1, 12, 34, 56, 0};
  return f;
}

// The year is sent high byte first: 0x07EA is 7 * 256 + 234 = 2026. The date and time are the same
// for every row; only the kind and the flags vary.
test::Bytes time_frame(std::uint8_t kind, std::uint8_t flags) {
  return test::frame_with_body(0x82, {kind, 0x07, 0xEA, 3, 1, 12, 34, 56, flags});
}

TEST(SockSample, AnEpochGivesASampleOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* legend;
    FixKind fix;
    bool paired;
    std::uint8_t kind, flags;
    bool dated, leap, measured;
    SampleRefusal refusal;
  };
  // Each refused row breaks one condition, except "mispaired, its fix dropped", which breaks two
  // and so fixes the order: the pairing is judged before the fix.
  const Case cases[] = {
      {"all hold", FixKind::fix_3d, true, 1, 0x00, true, false, true, SampleRefusal::none},
      {"a 2D fix", FixKind::fix_2d, true, 1, 0x00, true, false, true, SampleRefusal::none},
      {"an old correction is still UTC", FixKind::fix_3d, true, 1, 0x02, true, false, true, SampleRefusal::none},
      {"no fix", FixKind::none, true, 1, 0x00, true, false, true, SampleRefusal::no_fix},
      {"dead reckoning", FixKind::dead_reckoning, true, 1, 0x00, true, false, true, SampleRefusal::no_fix},
      {"81 and 82 of two seconds", FixKind::fix_3d, false, 1, 0x00, true, false, true, SampleRefusal::mispaired},
      {"mispaired, its fix dropped", FixKind::none, false, 1, 0x00, true, false, true, SampleRefusal::mispaired},
      {"local time", FixKind::fix_3d, true, 2, 0x00, true, false, true, SampleRefusal::not_utc},
      {"an unknown time kind", FixKind::fix_3d, true, 0, 0x00, true, false, true, SampleRefusal::not_utc},
      {"time from the receiver's clock", FixKind::fix_3d, true, 1, 0x01, true, false, true, SampleRefusal::receiver_clock},
      {"no UTC correction (GPS time)", FixKind::fix_3d, true, 1, 0x04, true, false, true, SampleRefusal::no_utc_correction},
      {"no date", FixKind::fix_3d, true, 1, 0x00, false, false, true, SampleRefusal::no_date},
      {"a leap second", FixKind::fix_3d, true, 1, 0x00, true, true, true, SampleRefusal::leap_second},
      {"the burst's start not measured", FixKind::fix_3d, true, 1, 0x00, true, false, false, SampleRefusal::no_point},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EpochFacts facts = good_facts();
    facts.fix.kind = c.fix;
    if (!c.dated) facts.utc.reset();
    // A real leap second, put into the facts only. The 82 frame still says 12:34:56, so the
    // refusal has to come from the facts.
    if (c.leap) facts.utc = UtcFields{2016, 12, 31, 23, 59, 60, 0};
    EXPECT_EQ(sample_refusal(facts, c.paired, time_frame(c.kind, c.flags), c.measured), c.refusal);
    // The conversion needs just a date and an ordinary second: rows refused for their fix,
    // pairing, flags or burst start still give a time.
    EXPECT_EQ(receiver_utc_ms(facts).has_value(), c.dated && !c.leap);
  }
  // 20513 days of 86400 s since 1970, plus 45296 s for 12:34:56, make 1772368496 s.
  EXPECT_EQ(receiver_utc_ms(good_facts()), 1'772'368'496'000LL);
}

}  // namespace
}  // namespace qx::qxd
