// The day logs driven through the daemon: a fake receiver line, a folder of the test's own, the
// daemon's clocks set by the test.
#include "day_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "daemon.h"
#include "fake_serial_port.h"
#include "receiver_frames.h"
#include "full_disk.h"
#include "scratch_dir.h"

namespace qx::qxd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Bytes;
using qx::test::ScratchDir;

Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The frames of one second, apart: 81, 82, 83, 84.
std::vector<Bytes> frames_of(int second, int day) {
  return {test::msg81(second), test::msg82(second, day), test::msg83(), test::msg84(4)};
}

// Counts the epochs an output beside the log is handed.
struct EpochCount final : Output {
  void epoch(const EpochEvent&) override { ++count; }
  int count = 0;
};

class DayLogTest : public ::testing::Test {
 protected:
  void feed(const Bytes& bytes) {
    port.feed(bytes);
    ASSERT_TRUE(daemon.step());
  }
  std::string day(const char* name) const { return dir / (std::string(name) + ".LOG"); }

  ScratchDir dir{"qxd-logs"};
  FakeSerialPort port;
  std::ostringstream log;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // The host clock: 2026-02-28 23:59:50 UTC, a little behind the receiver.
  std::chrono::system_clock::time_point wall{std::chrono::sys_days{std::chrono::year{2026} /
                                                                   2 / 28} +
                                             std::chrono::seconds(86390)};
  DayLogOutput day_log{dir.path().string(), log};
  EpochCount epochs;
  Daemon daemon{{port, {}, "/dev/ttyS0", {&day_log, &epochs}, log, [this] { return now; },
                 [this] { return wall; }}};
};

TEST_F(DayLogTest, EachFrameGoesToTheDayOfItsEpochAndADayBeginsWithWholeEpochs) {
  daemon.start();
  const auto first = frames_of(86399, 1);  // 2026-03-01 23:59:59
  const auto second = frames_of(0, 2);     // 2026-03-02 00:00:00
  const Bytes setup_note = test::announce(0);
  // Before any 82 the frames wait for one (the host clock is of another day).
  feed(joined({setup_note, first[0], first[1], first[2]}));
  EXPECT_EQ(file_bytes(day("2026-03-01")), joined({setup_note, first[0], first[1], first[2]}));
  // The 84 and the 81 after the 83 go with the next 82, to the next day's file.
  feed(joined({first[3], second[0]}));
  EXPECT_FALSE(fs::exists(day("2026-03-02")));
  feed(joined({second[1], second[2]}));
  EXPECT_EQ(file_bytes(day("2026-03-01")), joined({setup_note, first[0], first[1], first[2]}));
  EXPECT_EQ(file_bytes(day("2026-03-02")), joined({first[3], second[0], second[1], second[2]}));
  // The end of the run lets the held frames go by the date known.
  feed(second[3]);
  daemon.finish();
  EXPECT_EQ(file_bytes(day("2026-03-02")), joined({first[3], second[0], second[1], second[2], second[3]}));
  EXPECT_FALSE(fs::exists(day("2026-02-28")));
  EXPECT_EQ(log.str(), "");
}

TEST_F(DayLogTest, WithoutADateFromTheReceiverTheHostClocksDateHolds) {
  daemon.start();
  Bytes no_date = test::msg82(10);
  no_date[6] = no_date[7] = 0;  // year 0: the receiver knows no date yet
  no_date = test::sealed(no_date);
  const Bytes stream = joined({test::msg81(10), no_date, test::msg83(), test::msg84(4)});
  feed(stream);
  // An epoch without an 82 lets the held ones go by the date known, and is written itself.
  feed(joined({test::msg81(11), test::msg83()}));
  daemon.finish();
  EXPECT_EQ(file_bytes(day("2026-02-28")), joined({stream, test::msg81(11), test::msg83()}));
}

TEST_F(DayLogTest, A1024WeekOldDateGoesToTheDayItStandsFor) {
  DayLogOutput floored(dir.path().string(), log, 1'767'225'600'000LL);  // a floor of 2026-01-01
  Daemon on_floor{{port, {}, "/dev/ttyS0", {&floored}, log, [this] { return now; },
                   [this] { return wall; }}};
  on_floor.start();
  Bytes old = test::msg82(43200);
  test::put_be(old, 6, 2006, 2);  // 2026-03-01 less 7168 days: 2006-07-16
  old[8] = 7;
  old[9] = 16;
  old = test::sealed(old);
  const Bytes stream = joined({test::msg81(43200), old, test::msg83()});
  port.feed(stream);
  ASSERT_TRUE(on_floor.step());
  on_floor.finish();
  EXPECT_EQ(file_bytes(day("2026-03-01")), stream);
  EXPECT_FALSE(fs::exists(day("2006-07-16")));
}

TEST_F(DayLogTest, ARestartCutsATornFrameAndAppendsAndLeavesAForeignTailAlone) {
  const Bytes before = test::second_of(100);
  const Bytes whole = test::msg81(101);
  const Bytes torn(whole.begin(), whole.begin() + 30);
  struct Row {
    const char* legend;
    Bytes tail;
    bool cut;
  } rows[] = {{"a torn frame", torn, true}, {"notes of someone's", {'n', 'o', 't', 'e', '\n'}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    put_file(day("2026-03-01"), joined({before, row.tail}));
    log.str("");
    DayLogOutput again(dir.path().string(), log);
    Daemon restarted({port, {}, "/dev/ttyS0", {&again}, log, [this] { return now; },
                      [this] { return wall; }});
    restarted.start();
    port.feed(test::second_of(102));
    ASSERT_TRUE(restarted.step());
    restarted.finish();
    EXPECT_EQ(file_bytes(day("2026-03-01")),
              joined({before, row.cut ? Bytes{} : row.tail, test::second_of(102)}));
    EXPECT_EQ(log.str(), row.cut ? "qxd: cut a torn frame (30 bytes) at the end of " +
                                       day("2026-03-01") + "\n"
                                 : "");
  }
}

TEST_F(DayLogTest, APathThatIsNoRegularFileIsNeverWritten) {
  put_file(dir / "elsewhere", {'k', 'e', 'e', 'p'});
  struct Row {
    const char* legend;
    void (*make)(const std::string& path, const std::string& target);
  } rows[] = {
      {"a link to a file", [](const std::string& p, const std::string& t) { fs::create_symlink(t, p); }},
      {"a folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
      {"a FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    const std::string path = day("2026-03-01");
    row.make(path, dir / "elsewhere");
    log.str("");
    DayLogOutput refused(dir.path().string(), log);
    Daemon daemon_r({port, {}, "/dev/ttyS0", {&refused, &epochs}, log, [this] { return now; },
                     [this] { return wall; }});
    daemon_r.start();
    for (int s = 0; s < 3; ++s) {
      port.feed(test::second_of(200 + s));
      ASSERT_TRUE(daemon_r.step());
      now += 40s;  // a second try after a minute: refused again, said no more
    }
    daemon_r.finish();
    EXPECT_EQ(log.str(), "qxd: " + path +
                             " exists and is not a regular file; not writing it; frames are "
                             "dropped, trying again in a minute\n");
    EXPECT_EQ(file_bytes(dir / "elsewhere"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_GT(refused.file().frames_dropped(), 0U);
    fs::remove_all(path);
  }
}

// A real disk that fills while the daemon logs: the file keeps whole frames only, the failure
// is said once, the other outputs run on, and writing is tried again a minute later (on the next
// day's file, which has room under a file size limit too).
class DayLogOnAFullDisk : public DayLogTest,
                          public ::testing::WithParamInterface<qx::test::FullDiskKind> {};

TEST_P(DayLogOnAFullDisk, KeepsWholeFramesSaysSoOnceAndTriesAgainAMinuteLater) {
  const qx::test::FullDiskKind kind = GetParam();
  const bool ran = qx::test::run_on_full_disk(kind, 16384, [&](const fs::path& logs) {
    DayLogOutput day_log_f(logs.string(), log);
    EpochCount served;
    Daemon daemon_f({port, {}, "/dev/ttyS0", {&day_log_f, &served}, log, [this] { return now; },
                     [this] { return wall; }});
    daemon_f.start();
    int second = 0;
    int day = 1;
    const auto feed_second = [&] {
      port.feed(test::second_of(second++, day));
      ASSERT_TRUE(daemon_f.step());
      now += 1s;
    };
    feed_second();
    qx::test::fill_up(logs);  // on a tmpfs: room is left only in the log's last page
    const std::string path = logs / "2026-03-01.LOG";
    while (log.str().empty() && second < 1000) feed_second();
    const std::string said = "qxd: cannot write " + path + ": " +
                             std::strerror(qx::test::full_disk_errno(kind)) +
                             "; frames are dropped, trying again in a minute\n";
    ASSERT_EQ(log.str(), said);
    // Whole frames of the first seconds, and nothing of the frame that failed.
    const Bytes written = file_bytes(path);
    Bytes expected;
    for (int s = 0; expected.size() < written.size(); ++s) {
      for (const Bytes& f : frames_of(s, 1)) {
        if (expected.size() < written.size()) expected.insert(expected.end(), f.begin(), f.end());
      }
    }
    EXPECT_EQ(written, expected);
    // Within the minute nothing is tried, even once there is room again.
    for (int i = 0; i < 30; ++i) feed_second();
    fs::remove(logs / "filler");
    feed_second();
    EXPECT_EQ(file_bytes(path), written);
    EXPECT_EQ(served.count, second);  // the other outputs ran on
    now += 30s;
    second = 0;
    day = 2;
    feed_second();
    daemon_f.finish();
    const std::string next = logs / "2026-03-02.LOG";
    EXPECT_EQ(log.str(), said + "qxd: writing " + next + " again\n");
    EXPECT_EQ(file_bytes(path), written);
    // From the first frame after the try was due: the 84 held since the 83 before.
    EXPECT_EQ(file_bytes(next), joined({test::msg84(4), test::second_of(0, 2)}));
  });
  if (!ran) GTEST_SKIP() << "no " << kind << " here";
}

INSTANTIATE_TEST_SUITE_P(Disks, DayLogOnAFullDisk,
                         ::testing::Values(qx::test::FullDiskKind::tmpfs,
                                           qx::test::FullDiskKind::file_size_limit));

}  // namespace
}  // namespace qx::qxd
