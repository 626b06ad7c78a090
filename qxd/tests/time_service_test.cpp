// The daemon's time service as a program: bursts on a fake line at chosen host times, samples
// received on a real socket where chronyd's would be, and the calibration's report.
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "daemon.h"
#include "datagram_socket.h"
#include "fake_serial_port.h"
#include "options.h"
#include "receiver_frames.h"
#include "scratch_dir.h"
#include "time_outputs.h"

namespace qx::qxd {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

constexpr std::chrono::nanoseconds kByte{1'041'666};  // 10 bits at 9600 baud
constexpr int kNoon = 12 * 3600;
// 2026-03-01T12:00:00Z, the date of the test frames.
const WallTime kNoonWall{std::chrono::seconds(1'772'366'400)};

// One second as the receiver sends it, with the caller's changes to its frames.
struct Second {
  int second_of_day = kNoon;
  std::uint8_t fix_flags = 0x00;    // 81 byte 6
  int fix_late = 0;                 // the 81 of this many seconds before the 82's
  std::uint8_t mode = 4;            // 84 receiver mode
  std::uint8_t time_kind = 1;       // 82 byte 5
  std::uint8_t time_flags = 0x00;   // 82 byte 13
  std::uint16_t year = 2026;
  std::uint8_t month = 3, day = 1;

  Bytes bytes() const {
    Bytes fix = test::msg81(second_of_day - fix_late);
    fix[6] = fix_flags;
    Bytes time = test::msg82(second_of_day);
    time[5] = time_kind;
    test::put_be(time, 6, year, 2);
    time[8] = month;
    time[9] = day;
    time[13] = time_flags;
    Bytes all;
    // The 84 first, so its mode is the epoch's whichever rule gives the fix.
    for (const Bytes& f : {test::msg84(mode), test::sealed(fix), test::sealed(time), test::msg83()}) {
      all.insert(all.end(), f.begin(), f.end());
    }
    return all;
  }
};

struct Rig {
  explicit Rig(std::optional<std::int64_t> floor = std::nullopt) : floor_(floor) { daemon.start(); }
  // Bytes that arrive together: the host clock reads `wake` when the daemon's wait returns.
  void arrive(const Bytes& bytes, WallTime wake) {
    ASSERT_TRUE(daemon.step());  // the line read empty first, as before any wait
    port.feed(bytes);
    wall = wake;
    daemon.wait(-1, 0);
    ASSERT_TRUE(daemon.step());
  }
  // A second's burst whose first byte came `latency` after its UTC second, read in one pass.
  void burst(const Second& s, std::chrono::nanoseconds latency = 250ms) {
    const Bytes bytes = s.bytes();
    const WallTime start = kNoonWall + std::chrono::seconds(s.second_of_day - kNoon) + latency;
    arrive(bytes, start + kByte * static_cast<long long>(bytes.size() - 1));
    now += 1s;
  }

  std::optional<std::int64_t> floor_;
  qx::test::ScratchDir dir{"qxd-time"};
  std::string path = dir / "r.sock";
  FakeSerialPort port;
  UnixDatagramSender socket;
  std::ostringstream log;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  WallTime wall = kNoonWall - 500ms;
  ChronySender sender{socket, path, "qxd", log, [this] { return now; }};
  ChronyOutput output{sender, log};
  DaemonParts parts{port, {}, "/dev/ttyS0", {&output}, log, [this] { return now; },
                    [this] { return wall; }, floor_};
  Daemon daemon{parts};
};

template <typename T>
T field(const std::basic_string<std::uint8_t>& record, std::size_t at) {
  T value{};
  if (record.size() >= at + sizeof value) std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

TEST(QxdTime, EachSecondIsOneDatagramOfItsBurstStartAndOffset) {
  Rig rig;
  UnixDatagramReceiver chronyd(rig.path);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    rig.burst({kNoon + s}, 250ms + std::chrono::microseconds(17 * s));
    const auto record = chronyd.receive(0);
    ASSERT_EQ(record.size(), 40u);
    EXPECT_EQ(field<std::int64_t>(record, 0), 1'772'366'400 + s);  // tv_sec
    EXPECT_EQ(field<std::int64_t>(record, 8), 250'000 + 17 * s);   // tv_usec
    EXPECT_NEAR(field<double>(record, 16), -0.25 - 17e-6 * s, 1e-9);
    EXPECT_EQ(field<std::int32_t>(record, 24), 0);  // pulse
    EXPECT_EQ(field<std::int32_t>(record, 28), 0);  // leap
    EXPECT_EQ(field<std::uint32_t>(record, 36), 0x534f434bu);
    EXPECT_TRUE(chronyd.receive(0).empty());  // one a second
  }
  EXPECT_EQ(rig.log.str(), "qxd: time samples go to chronyd at " + rig.path + "\n");
}

TEST(QxdTime, TheBurstStartIsTheWakeLessTheBytesThatCameAfterIt) {
  // A line whose wait wakes for a header, then for the rest of the frame (as a real one does
  // with its wake threshold): the first byte's time is the first wake less 3 byte times.
  Rig rig;
  UnixDatagramReceiver chronyd(rig.path);
  rig.burst({kNoon});
  chronyd.receive(0);
  const Bytes bytes = Second{kNoon + 1}.bytes();
  const WallTime first = kNoonWall + 1250ms;
  rig.arrive(Bytes(bytes.begin(), bytes.begin() + 4), first + 3 * kByte);
  rig.arrive(Bytes(bytes.begin() + 4, bytes.end()), first + kByte * static_cast<long long>(bytes.size() - 1));
  const auto record = chronyd.receive(0);
  ASSERT_EQ(record.size(), 40u);
  EXPECT_EQ(field<std::int64_t>(record, 8), 250'000);
  EXPECT_NEAR(field<double>(record, 16), -0.25, 1e-9);
}

TEST(QxdTime, ASampleOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* legend;
    Second second;
    bool between_bursts_busy;  // bytes every 50 ms since the burst before: no quiet spell
    bool sample;
    const char* said;
  };
  const Case cases[] = {
      {"every condition holds", {kNoon + 3}, false, true, ""},
      {"no fix", {kNoon + 3, 0x02, 0, 1}, false, false, "no 2D or 3D fix"},
      {"the 81 of the second before", {kNoon + 3, 0, 1}, false, false, "different seconds"},
      {"local time", {kNoon + 3, 0, 0, 4, 2}, false, false, "local time"},
      {"the receiver's own clock", {kNoon + 3, 0, 0, 4, 1, 0x01}, false, false, "receiver's clock"},
      {"no UTC correction: GPS time", {kNoon + 3, 0, 0, 4, 1, 0x04}, false, false, "no UTC correction"},
      {"no date", {kNoon + 3, 0, 0, 4, 1, 0, 0}, false, false, "no date"},
      {"no quiet spell before the burst", {kNoon + 3}, true, false, "start of the second was not seen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Rig rig;
    UnixDatagramReceiver chronyd(rig.path);
    // Three sound seconds first: the pairing check learns the offset of 81 and 82 from them.
    for (int s = 0; s < 3; ++s) {
      rig.burst({kNoon + s});
      ASSERT_EQ(chronyd.receive(0).size(), 40u);
    }
    if (c.between_bursts_busy) {
      for (int ms = 2300; ms < 3250; ms += 50) rig.arrive({'x'}, kNoonWall + std::chrono::milliseconds(ms));
    }
    rig.burst(c.second);
    EXPECT_EQ(chronyd.receive(0).size(), c.sample ? 40u : 0u);
    EXPECT_NE(rig.log.str().find(c.said), std::string::npos) << rig.log.str();
  }
}

TEST(QxdTime, A1024WeekOldDateIsMovedForwardAndSaidOnce) {
  Rig rig(1'767'225'600'000LL);  // a floor of 2026-01-01
  UnixDatagramReceiver chronyd(rig.path);
  for (int s = 0; s < 2; ++s) {
    Second old{kNoon + s};
    old.year = 2006;  // 2026-03-01 less 7168 days
    old.month = 7;
    old.day = 16;
    rig.burst(old);
    const auto record = chronyd.receive(0);
    ASSERT_EQ(record.size(), 40u);
    EXPECT_NEAR(field<double>(record, 16), -0.25, 1e-9);
  }
  const std::string said =
      "qxd: the receiver's date 2006-07-16 is before this program was built: taken as "
      "2026-03-01 (its GPS week count rolled over)\n";
  EXPECT_NE(rig.log.str().find(said), std::string::npos) << rig.log.str();
  EXPECT_EQ(rig.log.str().find(said), rig.log.str().rfind(said));
}

TEST(QxdTime, NoChronydIsSaidOnceAndSamplesGoAgainWhenItsSocketAppears) {
  Rig rig;
  for (int s = 0; s < 3; ++s) rig.burst({kNoon + s});
  UnixDatagramReceiver chronyd(rig.path);
  rig.burst({kNoon + 3});
  const auto record = chronyd.receive(0);
  ASSERT_EQ(record.size(), 40u);
  EXPECT_EQ(field<std::int64_t>(record, 0), 1'772'366'403);
  EXPECT_EQ(rig.log.str(), "qxd: no chronyd at " + rig.path +
                               " (No such file or directory): is chronyd running with refclock "
                               "SOCK " + rig.path + "?; trying again every second\n"
                               "qxd: time samples go to chronyd at " + rig.path + "\n");
}

TEST(QxdTime, TheCalibrationReportsTheDelayAndEndsTheRun) {
  struct Case {
    const char* legend;
    int without_utc;  // epochs of the 10 whose 82 has no UTC correction
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"accepted", 1, 0, "refclock SOCK /run/chrony.qx770.sock refid QX offset 0.250"},
      {"fewer than 90 % of the epochs gave a sample", 2, 1, "only 8 of 10 epochs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Rig rig;
    std::ostringstream out;
    CalibrationOutput calibration(10, kDefaultChronySocket, out, [&rig] { return rig.now; });
    rig.parts.outputs = {&calibration};
    Daemon daemon(rig.parts);
    daemon.start();
    for (int s = 0; s < 10; ++s) {
      Second second{kNoon + s};
      if (s >= 10 - c.without_utc) second.time_flags = 0x04;
      const Bytes bytes = second.bytes();
      ASSERT_TRUE(daemon.step());
      rig.port.feed(bytes);
      // 250 ms late, give or take 0.2 ms.
      const auto latency = 250ms + std::chrono::microseconds((s % 3 - 1) * 200);
      rig.wall = kNoonWall + std::chrono::seconds(s) + latency + kByte * static_cast<long long>(bytes.size() - 1);
      daemon.wait(-1, 0);
      ASSERT_TRUE(daemon.step());
      EXPECT_EQ(daemon.outputs_done(), s == 9);
      rig.now += 1s;
    }
    EXPECT_EQ(calibration.report(), c.status);
    EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
  }
}

TEST(QxdTime, ACalibrationWaitsForItsFirstSampleAndEndsWhenEpochsStopComing) {
  Rig rig;
  std::ostringstream out;
  CalibrationOutput calibration(10, kDefaultChronySocket, out, [&rig] { return rig.now; });
  rig.parts.outputs = {&calibration};
  Daemon daemon(rig.parts);
  daemon.start();
  const auto burst = [&](const Second& second) {
    ASSERT_TRUE(daemon.step());
    const Bytes bytes = second.bytes();
    rig.port.feed(bytes);
    rig.wall = kNoonWall + std::chrono::seconds(second.second_of_day - kNoon) + 250ms +
               kByte * static_cast<long long>(bytes.size() - 1);
    daemon.wait(-1, 0);
    ASSERT_TRUE(daemon.step());
    rig.now += 1s;
  };
  // A receiver without a fix for a while: those epochs are no part of the calibration.
  for (int s = 0; s < 20; ++s) burst({kNoon + s, 0x02});
  rig.now += 14min;
  EXPECT_FALSE(calibration.done());
  // The first sample starts it; 5 epochs come, then none: it ends 10 s after the tenth was due.
  for (int s = 20; s < 25; ++s) burst({kNoon + s});
  rig.now += 14s;
  EXPECT_FALSE(calibration.done());
  EXPECT_EQ(calibration.wait_limit_ms(), 1000);
  rig.now += 1s;
  EXPECT_TRUE(calibration.done());
  EXPECT_EQ(calibration.report(), 1);
  EXPECT_NE(out.str().find("only 5 of 10 epochs"), std::string::npos) << out.str();

  // No sample at all: it gives up after the longest wait for a first fix.
  std::chrono::steady_clock::time_point now{};
  std::ostringstream none_out;
  CalibrationOutput never(10, kDefaultChronySocket, none_out, [&now] { return now; });
  now += 15min - 1s;
  EXPECT_FALSE(never.done());
  now += 1s;
  EXPECT_TRUE(never.done());
  EXPECT_EQ(never.report(), 1);
  EXPECT_NE(none_out.str().find("only 0 of 10 epochs"), std::string::npos);
}

}  // namespace
}  // namespace qx::qxd
