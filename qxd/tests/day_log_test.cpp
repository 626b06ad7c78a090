// The day logs driven through the daemon: a fake receiver line, a folder of the test's own, the
// daemon's clocks set by the test.
#include "day_log.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "daemon.h"
#include "fake_serial_port.h"
#include "receiver_frames.h"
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

// A folder where writing stops after `room` more bytes, and a way to give room again: a small
// tmpfs in a mount namespace of the test's own where this may mount one, else the file size
// limit (with SIGXFSZ ignored, as the daemon does).
class FullDisk {
 public:
  enum class Kind { tmpfs, file_size_limit };

  // Null where the kind cannot be had here.
  static std::unique_ptr<FullDisk> make(Kind kind, const std::string& dir) {
    auto disk = std::unique_ptr<FullDisk>(new FullDisk(kind, dir));
    if (kind == Kind::tmpfs) {
      if (::unshare(CLONE_NEWNS) != 0) return nullptr;
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return nullptr;
      if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) return nullptr;
      disk->mounted_ = true;
    } else {
      ::getrlimit(RLIMIT_FSIZE, &disk->saved_);
      disk->old_xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    return disk;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (kind_ == Kind::file_size_limit) {
      ::setrlimit(RLIMIT_FSIZE, &saved_);
      std::signal(SIGXFSZ, old_xfsz_);
    }
  }
  // From now on `room` more bytes fit in `file` (which exists).
  void leave_room(const std::string& file, std::size_t room) {
    const auto size = fs::file_size(file);
    if (kind_ == Kind::tmpfs) {
      // Fill the rest with a filler file, then give back `room` of it.
      std::ofstream filler(dir_ + "/filler", std::ios::binary);
      const std::string block(512, 'f');
      while (filler.write(block.data(), block.size())) filler.flush();
      filler.close();
      fs::resize_file(dir_ + "/filler", fs::file_size(dir_ + "/filler") > room ? fs::file_size(dir_ + "/filler") - room : 0);
    } else {
      rlimit limit = saved_;
      limit.rlim_cur = size + room;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  }
  void give_room() {
    if (kind_ == Kind::tmpfs) fs::remove(dir_ + "/filler");
    else ::setrlimit(RLIMIT_FSIZE, &saved_);
  }
  int error() const { return kind_ == Kind::tmpfs ? ENOSPC : EFBIG; }

 private:
  FullDisk(Kind kind, std::string dir) : kind_(kind), dir_(std::move(dir)) {}
  Kind kind_;
  std::string dir_;
  bool mounted_ = false;
  rlimit saved_{};
  void (*old_xfsz_)(int) = SIG_DFL;
};

TEST_F(DayLogTest, AFullDiskLeavesNoTornFrameSaysSoOnceAndTriesAgainAMinuteLater) {
  for (const FullDisk::Kind kind : {FullDisk::Kind::tmpfs, FullDisk::Kind::file_size_limit}) {
    SCOPED_TRACE(kind == FullDisk::Kind::tmpfs ? "tmpfs" : "file size limit");
    ScratchDir logs{"qxd-full"};
    auto disk = FullDisk::make(kind, logs.path().string());
    if (!disk) {
      std::cout << "no tmpfs may be mounted here; the file size limit stands in\n";
      continue;
    }
    log.str("");
    DayLogOutput day_log_f(logs.path().string(), log);
    EpochCount served;
    Daemon daemon_f({port, {}, "/dev/ttyS0", {&day_log_f, &served}, log, [this] { return now; },
                     [this] { return wall; }});
    daemon_f.start();
    port.feed(test::second_of(0));
    ASSERT_TRUE(daemon_f.step());
    const std::string path = logs / "2026-03-01.LOG";
    disk->leave_room(path, 4096);  // room for some seconds, then a write cut short
    int second = 1;
    const auto feed_second = [&] {
      port.feed(test::second_of(second++));
      ASSERT_TRUE(daemon_f.step());
      now += 1s;
    };
    while (log.str().empty() && second < 400) feed_second();
    const std::string said = "qxd: cannot write " + path + ": " + std::strerror(disk->error()) +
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
    disk->give_room();
    feed_second();
    EXPECT_EQ(file_bytes(path), written);
    EXPECT_EQ(served.count, second);  // the other outputs ran on
    now += 30s;
    feed_second();
    daemon_f.finish();
    EXPECT_EQ(log.str(), said + "qxd: writing " + path + " again\n");
    const Bytes after = file_bytes(path);
    ASSERT_GT(after.size(), written.size());
    // From the first frame that came after the try was due: the 84 held since the 83 before.
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(written.size()), after.end()),
              joined({test::msg84(4), test::second_of(second - 1)}));
  }
}

}  // namespace
}  // namespace qx::qxd
