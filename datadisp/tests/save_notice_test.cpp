// A save that fails says so: on row 25 in place of the key bar until the next key (which then
// acts as usual) when no log is ON to show LOG ERROR, and on stderr at the end of the run.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "datadisp_fixture.h"
#include "full_disk.h"
#include "log_frames.h"

namespace qx::datadisp::testing {
namespace {

constexpr std::uint16_t kEsc = 0x011B;  // a character key: dropped by the loop, closes a menu

struct SaveCase {
  const char* name;                           // the file, its temporary a link to /dev/full
  std::function<void(DatadispRig&)> trigger;  // the keys (or frames) that save it
  int screen;                                 // the screen shown afterwards
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

const SaveCase kSaves[] = {
    {"setup.dat", [](DatadispRig& r) { r.keys({'4', key::kF3}); }, 3},
    {"logs.dat", [](DatadispRig& r) { r.keys({'6', key::kF3}); }, 5},
    {"rxdisp.cfg", [](DatadispRig& r) { r.keys({key::kF7, pc_key_for_char('5')}); }, 0},
    {"sched.dat", [](DatadispRig& r) { r.keys({'2', key::kF3}); }, 1},
    {"almanac.dat", [](DatadispRig& r) { r.keys({'2', key::kF8}); }, 1},
    {"1032.alm", [](DatadispRig& r) { r.receive(make_frame(0x86, 1032)); }, 0},
};

class SaveNotice : public ::testing::TestWithParam<SaveCase>, public DatadispRig {
 protected:
  void SetUp() override {
    if (GetParam().name != std::string("1032.alm")) {
      write_file("1032.alm", make_frame(0x86, 1032));
    }
    link_to_dev_full(path(std::string(GetParam().name) + ".tmp"));
  }
  std::string notice() const {
    return std::string("Cannot save ") + GetParam().name + ": No space left on device";
  }
};

TEST_P(SaveNotice, ShownUntilTheNextKeyThenTheKeyBarAgain) {
  const SaveCase& c = GetParam();
  std::string shown;
  std::uint8_t shown_attr = 0;
  c.trigger(*this);
  then([&] {
    shown = row(25);
    shown_attr = attr(25, 1);
  });
  key(kEsc);
  run();
  const std::string text = notice();
  EXPECT_EQ(trim_right(shown), std::string((80 - text.size()) / 2, ' ') + text) << shown;
  EXPECT_EQ(shown_attr, context().attr(1));
  EXPECT_EQ(context().screen_index, c.screen);
  EXPECT_EQ(program().windows().open_windows(), 1);
  EXPECT_TRUE(shows(25, std::string(screen_key_bar(c.screen)))) << row(25);
  EXPECT_EQ(context().notices, std::vector<std::string>{notice()});
}

class SaveWhileLogging : public SaveNotice {};

TEST_P(SaveWhileLogging, NoNoticeAsTheStatusLineShowsLogError) {
  FakeLogs& logs = fake_logs();
  logs.raw = LogState::on;
  std::string shown;
  GetParam().trigger(*this);
  then([&] { shown = row(25); });
  run();
  EXPECT_EQ(logs.raw, LogState::error);
  EXPECT_TRUE(shows(25, std::string(screen_key_bar(GetParam().screen)))) << shown;
  EXPECT_EQ(shown.find("Cannot save"), std::string::npos) << shown;
  EXPECT_TRUE(context().notices.empty());
}

std::string case_name(const ::testing::TestParamInfo<SaveCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EverySavedFile, SaveNotice, ::testing::ValuesIn(kSaves), case_name);
// F7 is refused while a log is ON, so the configuration is never saved then.
INSTANTIATE_TEST_SUITE_P(EveryFileSavedWhileLogging, SaveWhileLogging,
                         ::testing::Values(kSaves[0], kSaves[1], kSaves[3], kSaves[4], kSaves[5]),
                         case_name);

// What survives a power loss: the bytes on the disk before the name, the name before the end.
TEST_F(DatadispFixture, SaveWritesFlushesRenamesThenFlushesTheFolder) {
  WatchedFileCalls calls;
  context().file_calls = &calls;
  keys({'4', key::kF3});
  run();
  EXPECT_EQ(calls.calls, (std::vector<std::string>{
                             "open setup.dat.tmp", "write setup.dat.tmp", "fsync setup.dat.tmp",
                             "close setup.dat.tmp", "rename setup.dat.tmp", "open DIR",
                             "fsync DIR", "close DIR"}));
  EXPECT_TRUE(read_file("setup.dat").has_value());
  EXPECT_FALSE(program().windows().notice_shown());
}

class SaveOnAFullDisk : public ::testing::TestWithParam<test::FullDiskKind> {};

TEST_P(SaveOnAFullDisk, IsSaidWithItsCause) {
  const test::FullDiskKind disk = GetParam();
  // Under the file size limit each file has 64 bytes: setup.dat needs more.
  const bool ran = test::run_on_full_disk(disk, 64, [&](const std::filesystem::path& dir) {
    DatadispRig rig;
    test::fill_up(dir);
    std::string shown;
    rig.keys({'4', key::kF3});
    rig.then([&] { shown = rig.row(25); });
    rig.run();
    EXPECT_NE(shown.find("Cannot save setup.dat: " +
                         std::generic_category().message(test::full_disk_errno(disk))),
              std::string::npos)
        << shown;
    EXPECT_FALSE(rig.read_file("setup.dat").has_value());
  });
  if (!ran) GTEST_SKIP() << "no " << disk << " here";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SaveOnAFullDisk,
                         ::testing::Values(test::FullDiskKind::tmpfs,
                                           test::FullDiskKind::file_size_limit),
                         [](const auto& info) {
                           return info.param == test::FullDiskKind::tmpfs ? "tmpfs"
                                                                          : "file_size_limit";
                         });

TEST_F(DatadispFixture, NoticeKeyActsAsUsualAndTheLineGoesToStderrOnce) {
  std::filesystem::create_directory(path("setup.dat.tmp"));  // cannot be opened: not critical
  FakeLogs& logs = fake_logs();
  logs.data = LogState::on;  // an ON log that the failure leaves ON says nothing
  std::string shown;
  std::string after;
  keys({'4', key::kF3, key::kF3});
  then([&] { shown = row(25); });
  key(key::kF9);
  then([&] { after = row(25); });
  key(key::kF10);
  const RunResult result = program().run();
  EXPECT_EQ(logs.data, LogState::on);
  EXPECT_NE(shown.find("Cannot save setup.dat: Is a directory"), std::string::npos) << shown;
  EXPECT_EQ(context().screen_index, 4);  // F9 went on to the next screen
  EXPECT_NE(after.find(screen_key_bar(4)), std::string::npos) << after;
  EXPECT_EQ(result.status(), 0);
  EXPECT_EQ(result.report(), "datadisp: Cannot save setup.dat: Is a directory\n");
}

TEST_F(DatadispFixture, NoticeOverThePauseBarGivesThePauseBarBack) {
  start();
  key(key::kF2);
  then([&] { show_notice(context(), "Cannot open demo.dat: Permission denied"); });
  std::string shown;
  then([&] { shown = row(25); });
  key(key::kF5);  // refused while paused
  run();
  EXPECT_NE(shown.find("Cannot open demo.dat: Permission denied"), std::string::npos) << shown;
  EXPECT_TRUE(context().paused);
  EXPECT_TRUE(shows(25, "  F2/Resume  ")) << row(25);
  EXPECT_NE(row(25).find("\xCD\xCD\xCD"), std::string::npos) << row(25);
}

}  // namespace
}  // namespace qx::datadisp::testing
