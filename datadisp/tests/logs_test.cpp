// The data log and the raw log in the running program: the record items, the raw log's type
// selection, the overwrite question, renaming, and every failure rule (a full device, a close
// that fails, a name that cannot be a log).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datadisp_fixture.h"
#include "full_disk.h"
#include "log_frames.h"
#include "log_writer.h"

namespace qx::datadisp::testing {
namespace {

// The program with "logs.dat" selecting `items`, the data log named `data_name` and the raw log
// `raw_name` (given to the setup values once the program has started), neither switched on.
class LogRig : public DatadispRig {
 public:
  explicit LogRig(const std::vector<int>& items) {
    write_file("logs.dat", logs_dat(items));
    then([this] {
      context().setup.data_log_name = data_name;
      context().setup.raw_log_name = raw_name;
    });
  }
  std::string data_name = "oem.log";
  std::string raw_name = "raw.log";
  std::string file(const std::string& name) const { return text_of(read_file(name)); }
  LogState data() { return program().logs().state(LogKind::data); }
  LogState raw() { return program().logs().state(LogKind::raw); }
};

struct RecordCase {
  const char* legend;
  std::vector<int> items;
  std::vector<Bytes> frames;  // before the trigger
  std::string record;
  Bytes trigger = msg83();
};

Bytes position_frame() {
  Bytes f = msg81();
  put_be(f, 11, static_cast<std::uint32_t>(377500000), 4);
  put_be(f, 15, static_cast<std::uint32_t>(-1225000000), 4);
  put_be(f, 19, 123, 4);
  put_be(f, 29, 235, 2);
  return f;
}

Bytes fix_sats_frame() {
  Bytes f = msg81();
  set_bytes(f, 37, {3, 5, 12, 30, 7, 8});  // PRNs past the count are not written
  return f;
}

Bytes ned_frame() {
  Bytes f = msg81();
  set_bytes(f, 5, {0x13});  // velocity format 1, units 3 (M/S)
  put_be(f, 23, 12, 2);
  put_be(f, 25, static_cast<std::uint32_t>(-45), 2);
  put_be(f, 27, static_cast<std::uint32_t>(-3), 2);
  return f;
}

Bytes speed_frame() {
  Bytes f = msg81();
  put_be(f, 23, 123, 2);
  put_be(f, 25, 12340, 2);
  return f;
}

Bytes channels_frame() {
  Bytes f = msg83();
  set_bytes(f, 12, {0x83, 5, 40, 61, 255, 9});  // channel 1: state, PRN, signal, el, az, accuracy
  return f;
}

Bytes utm_frame() {
  Bytes f = msg81();
  set_bytes(f, 5, {0x60});
  put_be(f, 11, 4179000, 4);
  put_be(f, 15, 545000, 4);
  set_bytes(f, 19, {0x00, 0x0A, 10, 1});  // altitude 10, zone 10, south
  return f;
}

Bytes pdop_cutoff_frame() {
  Bytes f = msg85(0);
  put_be(f, 10, 600, 2);
  set_bytes(f, 12, {7, 9});  // mask angle, minimum signal
  return f;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(DataLogRecord, ItemsAsWritten) {
  const std::vector<RecordCase> cases = {
      {"items 0 and 12, format 0", {0, 12}, {position_frame()},
       "L/L/A/Mt = 37.750000 -122.500000 123\r\nPDOP = 2.35\r\n"},
      {"item 1 in format 0 writes nothing", {1}, {position_frame()}, ""},
      {"item 3 with three PRNs", {3}, {fix_sats_frame()}, "3 sats in fix = 05 12 30 \r\n"},
      {"items 26, 27, 29 from the setup record in use", {26, 27, 29}, {pdop_cutoff_frame()},
       "Mask angle = 7 degrees\r\nMinimum Signal = 9\r\nPDOP cutoff = 6\r\n"},
      {"item 18 before the first refresh", {18}, {}, "Fix time =    :  :   \r\n"},
      {"items 15 to 17 in the north/east/down format", {15, 16, 17}, {ned_frame()},
       "North East Down = 0012 -045 -003 M/S\r\n"},
      {"items 15 to 17 in the speed and heading format", {15, 16, 17}, {speed_frame()},
       "Speed = 12.3 K/H\r\nHeading = 123.40\r\n"},
      {"channel lines", {6, 7, 8, 9, 10}, {},
       "Sats  =   05   " + repeat(" 00   ", 9) + "\r\nSig   =  040  " + repeat(" 000  ", 9) +
           "\r\nAz    =  357   " + repeat("000   ", 9) + "\r\nEl    =   61   " +
           repeat(" 00   ", 9) + "\r\nAcy   =  009  " + repeat(" 000  ", 9) + "\r\n",
       channels_frame()},
      {"item 2 in the UTM format", {0, 2}, {utm_frame()}, "UTM = 4179000S 545000 10 10\r\n"},
      {"no item selected", {}, {position_frame()}, ""},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.legend);
    LogRig rig(c.items);
    rig.key(key::kF5);
    for (const Bytes& f : c.frames) rig.receive_later(f);
    rig.receive_later(c.trigger);
    rig.run();
    EXPECT_EQ(rig.data(), LogState::on);
    EXPECT_EQ(rig.file("oem.log"), c.record);
  }
}

// A record carries the main data screen's texts of its previous refresh: the first record
// has the blank texts, the second what the first refresh showed.
TEST(DataLogRecord, ScreenTextsLagOneRefresh) {
  LogRig rig({11, 20});
  rig.key(key::kF5);
  Bytes tracking = msg83();
  set_bytes(tracking, 12, {0x83});  // channel 1 state T-E
  rig.receive_later(concat({msg81(), tracking, msg83()}));
  rig.run();
  std::string idle;
  for (int k = 2; k <= 10; ++k) idle += "IDLE  ";
  EXPECT_EQ(rig.file("oem.log"), "Stat  =  " + std::string(10 * 8, ' ') + "\r\n" +
                                     "2D/3D fix =     \r\n" +
                                     "Stat  =  T-E   " + idle + "\r\n" +
                                     "2D/3D fix = 3D\r\n");
}

TEST(RawLog, OnlySelectedTypesWhole) {
  LogRig rig({31});
  rig.key(key::kF6);
  Bytes reply_request{0x24, 0x24, 0x00, 0x04, 0x01, 0x00, 0x00, 0x0A};
  append_checksum(reply_request, 6);
  const Bytes time = msg82(1);
  rig.receive_later(concat({reply_request, time, msg83(), msg82(2)}));
  rig.run();
  EXPECT_EQ(rig.raw(), LogState::on);
  const Bytes second = msg82(2);
  EXPECT_EQ(rig.read_file("raw.log"), concat({time, second}));
}

// Items 30..35 select types 81..86, each on its own: one frame of every type arrives and only
// the selected one is logged; all six selected log every frame in order.
TEST(RawLog, EachTypeBySelection) {
  const std::vector<Bytes> frames = {msg81(), msg82(), msg83(), make_frame(0x84, 24), msg85(),
                                     make_frame(0x86, 1032)};
  for (int type = 0; type <= 6; ++type) {
    SCOPED_TRACE(type < 6 ? "type 8" + std::to_string(type + 1) : std::string("all"));
    std::vector<int> items;
    for (int t = 0; t < 6; ++t) {
      if (type == 6 || t == type) items.push_back(30 + t);
    }
    LogRig rig(items);
    rig.key(key::kF6);
    rig.receive_later(concat({frames[0], frames[1], frames[2], frames[3], frames[4], frames[5]}));
    rig.run();
    EXPECT_EQ(rig.raw(), LogState::on);
    const Bytes expected = type == 6 ? concat({frames[0], frames[1], frames[2], frames[3],
                                               frames[4], frames[5]})
                                     : frames[static_cast<std::size_t>(type)];
    EXPECT_EQ(rig.read_file("raw.log"), expected);
  }
}

TEST(RawLog, NothingSelectedStaysEmpty) {
  LogRig rig({});
  rig.keys({key::kF6, key::kF5});
  rig.receive_later(concat({msg81(), msg82(), msg83()}));
  rig.run();
  EXPECT_EQ(rig.file("raw.log"), "");
  EXPECT_EQ(rig.file("oem.log"), "");
}

struct ExistingCase {
  const char* legend;
  std::uint16_t answer;
  LogState state;
  std::string file;
};

TEST(LogOpen, ExistingFileAsksFirst) {
  const std::vector<ExistingCase> cases = {
      {"append", 0x1E61 /* a */, LogState::on, "old\r\nPDOP = 0.00\r\n"},
      {"overwrite", 0x184F /* O */, LogState::on, "PDOP = 0.00\r\n"},
      {"Esc", key::kEsc, LogState::off, "old\r\n"},
  };
  for (const ExistingCase& c : cases) {
    SCOPED_TRACE(c.legend);
    LogRig rig({12});
    rig.write_file("oem.log", Bytes{'o', 'l', 'd', '\r', '\n'});
    std::string question;
    rig.key(key::kF5);
    rig.then([&] { question = rig.row(19); });
    // Keys other than O, A and Esc are ignored, extended ones included.
    rig.keys({0x2D78 /* x */, key::kEnter, key::kF1, 0x1800 /* Alt+O */, c.answer});
    rig.receive_later(msg83());
    rig.run();
    EXPECT_NE(question.find("oem.log Exists - Overwrite/Append/ESC ? "), std::string::npos)
        << question;
    EXPECT_EQ(rig.data(), c.state);
    EXPECT_EQ(rig.file("oem.log"), c.file);
    EXPECT_EQ(rig.text_at(2, 4, 14), c.state == LogState::on ? " DATA LOG ON  " : " DATA LOG OFF ");
    EXPECT_EQ(rig.context().windows.open_windows(), 1);  // the question's window is gone
  }
}

// Each failure says why on row 25 until the next key (and once more on stderr at exit).
TEST(LogOpen, NamesThatCannotBeALog) {
  {
    SCOPED_TRACE("no name from a setup file");
    LogRig rig({});
    rig.data_name.clear();
    std::string notice;
    rig.key(key::kF5);
    rig.then([&] { notice = rig.row(25); });
    rig.run();
    EXPECT_EQ(rig.data(), LogState::error);
    EXPECT_EQ(rig.text_at(2, 4, 16), " DATA LOG ERROR ");
    EXPECT_NE(notice.find("No log name: set it on screen 4"), std::string::npos) << notice;
    EXPECT_EQ(rig.context().notices, std::vector<std::string>{"No log name: set it on screen 4"});
  }
  {
    SCOPED_TRACE("an existing name that does not open (a directory): asked, then ERROR");
    LogRig rig({});
    std::filesystem::create_directory(rig.path("oem.log"));
    std::string question, notice;
    rig.key(key::kF5);
    rig.then([&] { question = rig.row(19); });
    rig.key(0x184F /* O */);
    rig.then([&] { notice = rig.row(25); });
    rig.run();
    EXPECT_NE(question.find("oem.log Exists"), std::string::npos);
    EXPECT_EQ(rig.data(), LogState::error);
    EXPECT_TRUE(std::filesystem::is_directory(rig.path("oem.log")));
    EXPECT_NE(notice.find("Cannot open oem.log: Is a directory"), std::string::npos) << notice;
  }
  {
    SCOPED_TRACE("a name in a folder that is not there");
    LogRig rig({});
    rig.data_name = "nodir/oem.log";
    std::string notice, after;
    rig.key(key::kF5);
    rig.then([&] { notice = rig.row(25); });
    rig.key(key::kF9);  // the next key brings the key bar back, and acts
    rig.then([&] { after = rig.row(25); });
    rig.run();
    EXPECT_EQ(rig.data(), LogState::error);
    EXPECT_NE(notice.find("Cannot open nodir/oem.log: No such file or directory"),
              std::string::npos)
        << notice;
    EXPECT_EQ(after.find("Cannot open"), std::string::npos) << after;
    EXPECT_EQ(rig.context().screen_index, 1);
  }
  {
    SCOPED_TRACE("the other log's open file");
    LogRig rig({12, 32});
    rig.raw_name = "oem.log";
    std::string notice;
    rig.keys({key::kF5, key::kF6});
    rig.then([&] { notice = rig.row(25); });
    rig.receive_later(msg83());
    rig.run();
    EXPECT_EQ(rig.data(), LogState::on);
    EXPECT_EQ(rig.raw(), LogState::error);
    EXPECT_EQ(rig.file("oem.log"), "PDOP = 0.00\r\n");
    EXPECT_NE(notice.find("Cannot open oem.log: it is the data log's file"), std::string::npos)
        << notice;
  }
  {
    SCOPED_TRACE("a log that opens says nothing");
    LogRig rig({12});
    std::string bar;
    rig.key(key::kF5);
    rig.then([&] { bar = rig.row(25); });
    rig.run();
    EXPECT_EQ(rig.data(), LogState::on);
    EXPECT_NE(bar.find("F5/Data-Log"), std::string::npos) << bar;
    EXPECT_TRUE(rig.context().notices.empty());
  }
}

TEST(LogToggle, OnOffErrorOff) {
  LogRig rig({12});
  rig.data_name.clear();
  rig.key(key::kF5);  // ERROR: no name
  rig.then([&] { rig.context().setup.data_log_name = "oem.log"; });
  rig.key(key::kF5);  // back to OFF
  rig.key(key::kF5);  // ON
  rig.receive_later(msg83());
  rig.run();
  EXPECT_EQ(rig.data(), LogState::on);
  EXPECT_TRUE(rig.console().cursor_shown() == false);
  rig.key(key::kF5);
  rig.receive_later(msg83());  // no record once OFF
  rig.run();
  EXPECT_EQ(rig.data(), LogState::off);
  EXPECT_EQ(rig.file("oem.log"), "PDOP = 0.00\r\n");
}

// A full device: the first record fails, that log is closed and ERROR, and the critical
// rule turns the raw log (ON) to ERROR too; its file keeps what it holds and stays usable
// until switched off. The failure is reported at exit.
TEST(LogFailure, FullDeviceAtTheFirstRecord) {
  LogRig rig({12, 32});
  link_to_dev_full(rig.path("oem.log"));
  rig.keys({key::kF6, key::kF5, 0x1E61 /* a */});
  rig.receive_later(concat({msg83(), msg83()}));
  rig.run();
  EXPECT_EQ(rig.data(), LogState::error);
  EXPECT_EQ(rig.raw(), LogState::error);
  EXPECT_EQ(rig.text_at(2, 4, 16), " DATA LOG ERROR ");
  EXPECT_EQ(rig.text_at(2, 25, 15), " RAW LOG ERROR ");
  EXPECT_EQ(rig.read_file("raw.log"), msg83());  // the second frame came after the error
  rig.key(key::kF6);
  rig.run();
  EXPECT_EQ(rig.raw(), LogState::off);
  const std::vector<std::string> failures = rig.program().close();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("data log oem.log"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find(std::generic_category().message(ENOSPC)), std::string::npos)
      << failures[0];
}

// A real disk that fills while logging: the file ends with the last whole record (or frame),
// never with the first bytes of the one that failed, and the log is ERROR. The other log, ON
// but with nothing selected, turns to ERROR too: a full disk (ENOSPC) and a file past its size
// limit (EFBIG) are device errors.
class LogOnAFullDisk
    : public ::testing::TestWithParam<std::tuple<test::FullDiskKind, LogKind>> {};

TEST_P(LogOnAFullDisk, EndsWithTheLastWholeRecord) {
  const auto [disk, kind] = GetParam();
  const bool ran = test::run_on_full_disk(disk, 16384, [&, kind = kind](const std::filesystem::path&) {
    std::vector<int> items;
    if (kind == LogKind::data) {
      for (int item = 0; item < 30; ++item) items.push_back(item);
    } else {
      items.push_back(32);  // type 83 frames
    }
    LogRig rig(items);
    rig.keys({key::kF5, key::kF6});
    rig.run();
    const std::string name = kind == LogKind::data ? rig.data_name : rig.raw_name;
    const LogKind other = kind == LogKind::data ? LogKind::raw : LogKind::data;
    const auto state = [&](LogKind k) { return rig.program().logs().state(k); };
    ASSERT_EQ(state(kind), LogState::on);
    ASSERT_EQ(state(other), LogState::on);
    std::uintmax_t whole = 0;
    for (int frame = 0; frame < 5000 && state(kind) == LogState::on; ++frame) {
      whole = std::filesystem::file_size(rig.path(name));
      rig.receive(msg83());
      rig.run();
    }
    ASSERT_EQ(state(kind), LogState::error);
    EXPECT_EQ(state(other), LogState::error);
    const std::string text = rig.file(name);
    EXPECT_GT(whole, 0u);
    EXPECT_EQ(text.size(), whole);
    if (kind == LogKind::data) {
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    } else {
      EXPECT_EQ(text.size() % msg83().size(), 0u);
    }
    const std::vector<std::string> failures = rig.program().close();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(std::generic_category().message(test::full_disk_errno(disk))),
              std::string::npos)
        << failures[0];
  });
  if (!ran) GTEST_SKIP() << "no " << disk << " here";
}

INSTANTIATE_TEST_SUITE_P(
    BothDisksBothLogs, LogOnAFullDisk,
    ::testing::Combine(::testing::Values(test::FullDiskKind::tmpfs,
                                         test::FullDiskKind::file_size_limit),
                       ::testing::Values(LogKind::data, LogKind::raw)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == test::FullDiskKind::tmpfs ? "tmpfs"
                                                                               : "size_limit") +
             (std::get<1>(info.param) == LogKind::data ? "_data" : "_raw");
    });

// The real log file with a failing step underneath.
TEST(LogFailure, RealCloseThatFailsGivesErrorAndIsSaid) {
  LogRig rig({12});
  WatchedFileCalls calls("oem.log");
  calls.close_errno = EIO;
  rig.context().file_calls = &calls;
  rig.key(key::kF5);
  rig.receive_later(msg83());
  rig.keys({key::kEsc, key::kF5, key::kF10});  // the frame is read in the pass of the Esc
  const RunResult result = rig.program().run();
  EXPECT_EQ(rig.data(), LogState::error);  // not OFF: the record may not be on the disk
  EXPECT_EQ(rig.file("oem.log"), "PDOP = 0.00\r\n");
  EXPECT_EQ(result.report(), "datadisp: could not write the data log oem.log: " +
                                 std::generic_category().message(EIO) + "\n");
}

TEST(LogFailure, ACutThatFailsIsSaidAtExit) {
  LogRig rig({12});
  WatchedFileCalls calls("oem.log");
  calls.room = 13 + 5;  // one record and a piece of the next
  calls.ftruncate_errno = EIO;
  rig.context().file_calls = &calls;
  rig.key(key::kF5);
  rig.receive_later(concat({msg83(), msg83()}));
  rig.keys({key::kEsc, key::kEsc, key::kF10});  // a pass for each frame
  const RunResult result = rig.program().run();
  EXPECT_EQ(rig.data(), LogState::error);
  EXPECT_EQ(result.log_failures,
            (std::vector<std::string>{
                "could not cut the data log oem.log back to its last whole record: " +
                    std::generic_category().message(EIO),
                "could not write the data log oem.log: " +
                    std::generic_category().message(ENOSPC)}));
  // Where the cut works, the piece goes.
  LogRig cut({12});
  WatchedFileCalls roomy("oem.log");
  roomy.room = 13 + 5;
  cut.context().file_calls = &roomy;
  cut.key(key::kF5);
  cut.receive_later(concat({msg83(), msg83()}));
  cut.run();
  EXPECT_EQ(cut.file("oem.log"), "PDOP = 0.00\r\n");
  EXPECT_TRUE(cut.program().close().size() == 1u);
}

// A writer whose steps fail on demand.
struct FailingWriter final : LogWriter {
  struct Plan {
    int write_errno = 0;
    int close_errno = 0;
    std::string written;
    bool closed = false;
  };
  explicit FailingWriter(Plan& plan) : plan(plan) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    if (plan.write_errno != 0) return fail(plan.write_errno);
    plan.written.append(bytes.begin(), bytes.end());
    return true;
  }
  bool flush() override { return !cause; }
  bool close() override {
    plan.closed = true;
    if (plan.close_errno != 0) return fail(plan.close_errno);
    return !cause;
  }
  std::error_code error() const override { return cause; }
  bool fail(int e) {
    if (!cause) cause = std::error_code(e, std::generic_category());
    return false;
  }
  Plan& plan;
  std::error_code cause;
};

class InjectedLogRig : public LogRig {
 public:
  explicit InjectedLogRig(const std::vector<int>& items) : LogRig(items) {
    program().use_logs(make_datadisp_logs(
        context(), [this](const std::filesystem::path& path, LogOpenMode, std::error_code&) {
          FailingWriter::Plan& plan = path.filename() == "oem.log" ? data_plan : raw_plan;
          return std::make_unique<FailingWriter>(plan);
        }));
  }
  FailingWriter::Plan data_plan, raw_plan;
};

TEST(LogFailure, ClosingFlushFailsGivesError) {
  InjectedLogRig rig({12});
  rig.data_plan.close_errno = EIO;
  rig.keys({key::kF6, key::kF5});
  rig.receive_later(msg83());
  rig.key(key::kF5);
  rig.run();
  EXPECT_TRUE(rig.data_plan.closed);
  EXPECT_EQ(rig.data(), LogState::error);  // not OFF: the record may be lost
  EXPECT_EQ(rig.raw(), LogState::error);   // EIO is critical
  EXPECT_EQ(rig.text_at(2, 4, 16), " DATA LOG ERROR ");
  rig.key(key::kF5);
  rig.run();
  EXPECT_EQ(rig.data(), LogState::off);
}

TEST(LogFailure, OtherCausesFailOnlyTheirLog) {
  InjectedLogRig rig({12, 31, 32});
  rig.raw_plan.write_errno = EBADF;
  rig.keys({key::kF5, key::kF6});
  rig.receive_later(concat({msg82(), msg83(), msg83()}));
  rig.run();
  EXPECT_EQ(rig.raw(), LogState::error);
  EXPECT_TRUE(rig.raw_plan.closed);
  EXPECT_EQ(rig.data(), LogState::on);
  EXPECT_EQ(rig.data_plan.written, "PDOP = 0.00\r\nPDOP = 0.00\r\n");
}

// A failed item write ends the record there.
TEST(LogFailure, RestOfTheRecordNotWritten) {
  InjectedLogRig rig({4, 5, 12});
  rig.key(key::kF5);
  rig.receive_later(msg83());
  rig.run();
  rig.data_plan.write_errno = ENOSPC;
  rig.receive(msg83());
  rig.run();
  EXPECT_EQ(rig.data_plan.written, "Sats above mask = 0\r\nSats tracked = 0\r\nPDOP = 0.00\r\n");
  EXPECT_EQ(rig.data(), LogState::error);
  EXPECT_TRUE(rig.data_plan.closed);
}

// F8 on the setup screen advances the names: an ON log is closed and opened again under the
// new name, through the question when that file exists; Esc leaves it OFF (never ON without a
// file), and the status line says so.
TEST(LogRename, F8OnTheSetupScreenReopens) {
  struct Case {
    const char* legend;
    std::uint16_t answer;
    LogState state;
    std::string new_file;
  };
  const std::vector<Case> cases = {
      {"overwrite", 0x186F /* o */, LogState::on, "PDOP = 0.00\r\n"},
      {"append", 0x1E41 /* A */, LogState::on, "older\r\nPDOP = 0.00\r\n"},
      {"Esc leaves it OFF", key::kEsc, LogState::off, "older\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    LogRig rig({12});
    rig.write_file("oem1.log", Bytes{'o', 'l', 'd', 'e', 'r', '\r', '\n'});
    rig.key(key::kF5);
    rig.receive_later(msg83());
    rig.keys({key::kEsc, '4', key::kF8, c.answer});
    rig.receive_later(msg83());
    rig.run();
    EXPECT_EQ(rig.context().setup.data_log_name, "oem1.log");
    EXPECT_EQ(rig.data(), c.state);
    EXPECT_EQ(rig.file("oem.log"), "PDOP = 0.00\r\n");
    EXPECT_EQ(rig.file("oem1.log"), c.new_file);
    EXPECT_EQ(rig.text_at(2, 4, 14), c.state == LogState::on ? " DATA LOG ON  " : " DATA LOG OFF ");
  }
}

// A log in ERROR is opened again under its new name too.
TEST(LogRename, ErrorLogReopens) {
  LogRig rig({12});
  std::filesystem::create_directory(rig.path("oem.log"));
  rig.keys({key::kF5, 0x184F /* O */});  // a directory: ERROR
  rig.run();
  ASSERT_EQ(rig.data(), LogState::error);
  rig.keys({'4', key::kF8});
  rig.run();
  EXPECT_EQ(rig.data(), LogState::on);
  EXPECT_TRUE(std::filesystem::is_regular_file(rig.path("oem1.log")));
}

TEST(LogRename, UnchangedNamesAndOffLogsStay) {
  LogRig rig({12});
  rig.key(key::kF5);
  rig.run();
  rig.context().setup.raw_log_name = "raw1.log";  // the raw log is OFF: nothing to reopen
  rig.program().logs().names_changed();
  EXPECT_EQ(rig.data(), LogState::on);
  EXPECT_EQ(rig.raw(), LogState::off);
  EXPECT_FALSE(std::filesystem::exists(rig.path("raw1.log")));
}

// Every record is in the file as soon as it is written, and a signal ends the run with the
// files closed and whole.
TEST(LogExit, RecordsFlushedAndKeptOnSignal) {
  LogRig rig({12, 31});
  rig.keys({key::kF5, key::kF6});
  rig.receive_later(concat({msg82(), msg83()}));
  rig.keys({key::kEsc, key::kEsc, key::kEsc});  // a pass for each frame
  std::string during;
  rig.then([&] { during = rig.file("oem.log") + "|" + rig.file("raw.log"); });
  rig.console().push_signal(SIGTERM);
  const RunResult result = rig.program().run();
  EXPECT_EQ(result.status(), 128 + SIGTERM);
  EXPECT_EQ(during, "PDOP = 0.00\r\n|" + text_of(msg82()));
  EXPECT_EQ(rig.file("oem.log"), "PDOP = 0.00\r\n");
  EXPECT_TRUE(result.log_failures.empty());
}

TEST(LogExit, F10ReportsAnEarlierFailure) {
  LogRig rig({32});
  link_to_dev_full(rig.path("raw.log"));
  rig.keys({key::kF6, 0x1E61 /* a */});
  rig.receive_later(msg83());
  rig.keys({key::kEsc, key::kF10});  // the frame is read in the pass of the Esc
  const RunResult result = rig.program().run();
  EXPECT_EQ(result.status(), 0);
  ASSERT_EQ(result.log_failures.size(), 1u);
  EXPECT_NE(result.report().find("datadisp: could not write the raw log raw.log"), std::string::npos)
      << result.report();
}

}  // namespace
}  // namespace qx::datadisp::testing
