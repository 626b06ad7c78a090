// --summary on a table of crafted logs: the exact rows and JSON objects, the messages of logs
// that cannot be read, and the same output whatever the number of jobs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "archive_logs.h"
#include "rawarch_app.h"
#include "scratch_dir.h"
#include "summary.h"

namespace qx::rawarch {
namespace {

using test::Bytes;
using test::LogEpoch;

// What one run gave back. Both texts have the scratch folder cut out, so they can be compared with
// fixed strings.
struct Output {
  int status = 0;
  std::string out, err;
};

// Runs rawarch on files of `dir`, with the folder left out of what it prints.
Output run_in(const qx::test::ScratchDir& dir, std::vector<std::string> args) {
  // The slash at the end is cut away with the folder, which leaves bare names such as "clean.log".
  const std::string folder = dir.path().string() + "/";
  // Whatever does not start with a dash is taken for a file name, so an option's value has to be
  // joined to it, as in --week-floor=2030-01-01.
  for (std::string& a : args)
    if (!a.empty() && a[0] != '-') a = folder + a;
  std::ostringstream out, err;
  Output o;
  RunOptions options;
  options.cores = 4;
  o.status = run_rawarch(args, out, err, options);
  const auto strip = [&folder](std::string text) {
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
      text.erase(at, folder.size());
    return text;
  };
  o.out = strip(out.str());
  o.err = strip(err.str());
  return o;
}

// Five epochs from 12:00:00 on, one a second. The two 3D fixes and the 2D one count as fixes, 3 of
// 5 or 60%; the dead-reckoned one has its own 20%, and the one without a fix counts in neither.
Bytes kinds_log() {
  Bytes log;
  const std::uint8_t flags[] = {test::kThreeD, test::kThreeD, test::kDeadReckoned, test::kTwoD,
                                test::kNoFix};
  for (int i = 0; i < 5; ++i) {
    const Bytes e = test::epoch_frames(LogEpoch{.second = 43200 + i, .flags = flags[i]});
    log.insert(log.end(), e.begin(), e.end());
  }
  return log;
}

Bytes damaged_checksums_log() {
  Bytes log;
  for (int i = 0; i < 5; ++i) {
    Bytes fix = test::fix_frame(LogEpoch{.second = i});
    Bytes track = test::track_frame(7);
    // One flipped bit spoils the checksum but not the length, so the frames after it are still
    // found. The two spoilt frames add up to the 124 damaged bytes of the expected row, and epochs
    // 0, 2 and 4 remain.
    if (i == 1) fix[20] ^= 0x01;    // the epoch is lost with its 81
    if (i == 3) track[30] ^= 0x01;  // and this one with its 83
    log = qx::test::concat({log, fix, test::time_frame(i), track});
  }
  return log;
}

// A log as bytes and the exact row it must give, line end included. The tests share one table, so
// a change to a log here also changes the totals expected in OneRowPerLogAndATotal.
struct LogCase {
  const char* file;
  Bytes bytes;
  const char* row;
};

std::vector<LogCase> log_cases() {
  const Bytes five = test::epochs_at(test::seconds_from(0, 5));
  // Seconds 0 to 9, 30 to 39 and 100 to 109. The steps from 9 to 30 and from 39 to 100 are the two
  // gaps, and the second, 61 s, is the longest.
  std::vector<int> holes = test::seconds_from(0, 10);
  for (int s : test::seconds_from(30, 10)) holes.push_back(s);
  for (int s : test::seconds_from(100, 10)) holes.push_back(s);
  const Bytes fix = test::fix_frame(LogEpoch{.second = 5});
  // The sizes can be checked by hand at 140 bytes an epoch. garbage.log has 5 + 700 + 6 + 140 + 2
  // = 853 bytes, of which 5 + 6 + 2 = 13 are damaged; cut.log has 700 + 30, and the 30 bytes of
  // its unfinished frame count as damaged.
  return {
      {"clean.log", test::epochs_at(test::seconds_from(0, 10)),
       "2026-03-01T00:00:00Z 2026-03-01T00:00:09Z       1400       10  100.0    0.0     0        - "
       "        0      0      0  no      10      10      10       0       0       0       0 "
       "clean.log\n"},
      {"holes.log", test::epochs_at(holes),
       "2026-03-01T00:00:00Z 2026-03-01T00:01:49Z       4200       30  100.0    0.0     2     61.0 "
       "        0      0      0  no      30      30      30       0       0       0       0 "
       "holes.log\n"},
      {"kinds.log", kinds_log(),
       "2026-03-01T12:00:00Z 2026-03-01T12:00:04Z        700        5   60.0   20.0     0        - "
       "        0      0      0  no       5       5       5       0       0       0       0 "
       "kinds.log\n"},
      // 5 bytes of text, a "$$" header with L = 7 and the 2 bytes after it, an 'x' after a '$'.
      {"garbage.log",
       qx::test::concat({test::text_bytes("hello"), five, Bytes{'$', '$', 0x00, 0x07, 'z', 'z'},
                         test::epochs_at({5}), test::text_bytes("$x")}),
       "2026-03-01T00:00:00Z 2026-03-01T00:00:05Z        853        6  100.0    0.0     0        - "
       "       13      0      1  no       6       6       6       0       0       0       0 "
       "garbage.log\n"},
      {"checksums.log", damaged_checksums_log(),
       "2026-03-01T00:00:00Z 2026-03-01T00:00:04Z        700        3  100.0    0.0     0        - "
       "      124      2      0  no       4       5       4       0       0       0       0 "
       "checksums.log\n"},
      {"cut.log", qx::test::concat({five, Bytes(fix.begin(), fix.begin() + 30)}),
       "2026-03-01T00:00:00Z 2026-03-01T00:00:04Z        730        5  100.0    0.0     0        - "
       "       30      0      0 yes       5       5       5       0       0       0       0 "
       "cut.log\n"},
      {"empty.log", {},
       "-                    -                             0        0      -      -     0        - "
       "        0      0      0  no       0       0       0       0       0       0       0 "
       "empty.log\n"},
  };
}

class SummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const LogCase& c : log_cases()) {
      test::write_file(dir_.path() / c.file, c.bytes);
      names_.push_back(c.file);
    }
  }
  qx::test::ScratchDir dir_{"rawarch-summary"};
  // In the order of log_cases(), which is also the order in which the tests pass them on.
  std::vector<std::string> names_;
};

TEST_F(SummaryTest, OneRowPerLogAndATotal) {
  for (const LogCase& c : log_cases()) {
    SCOPED_TRACE(c.file);
    const Output o = run_in(dir_, {"--summary", c.file});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(o.out.substr(0, o.out.find('\n') + 1), summary_header());
    // Only as many characters as the expected row has are compared, so anything printed after it
    // does not matter here.
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1, std::string(c.row).size()), c.row);
  }
  std::vector<std::string> args = {"--summary"};
  args.insert(args.end(), names_.begin(), names_.end());
  const Output all = run_in(dir_, args);
  // The search starts one character before the final line end, so it finds the end of the line
  // before the last; what follows is the total.
  const std::size_t last = all.out.rfind('\n', all.out.size() - 2);
  // The percentages come from the summed counts, not from the rows' percentages: 57 fixes in 59
  // epochs are 96.6% and 1 dead-reckoned epoch is 1.7%. The longest gap is the largest of any log,
  // and the time between logs is not a gap. The cut column holds the number of cut logs.
  EXPECT_EQ(
      all.out.substr(last + 1),
      "2026-03-01T00:00:00Z 2026-03-01T12:00:04Z       8583       59   96.6    1.7     2     "
      "61.0       167      2      1   1      60      61      60       0       0       0       0"
      " total (7 logs)\n");
}

TEST_F(SummaryTest, AWeekFloorMovesDatesBeforeItByWholeRollovers) {
  // 1024 weeks after 2026-03-01 is 2045-10-15; a floor below the log's dates moves nothing.
  const Output moved = run_in(dir_, {"--summary", "--week-floor=2030-01-01", "clean.log"});
  EXPECT_EQ(moved.status, 0);
  EXPECT_NE(moved.out.find("\n2045-10-15T00:00:00Z 2045-10-15T00:00:09Z "), std::string::npos)
      << moved.out;
  const Output kept = run_in(dir_, {"--summary", "--week-floor=2026-01-01", "clean.log"});
  EXPECT_NE(kept.out.find("\n2026-03-01T00:00:00Z 2026-03-01T00:00:09Z "), std::string::npos);
  // February has no 30th, so the form is right but the date is not. Status 2 sets a bad command
  // line apart from the 1 given when a log cannot be read.
  const Output bad = run_in(dir_, {"--summary", "--week-floor=2026-02-30", "clean.log"});
  EXPECT_EQ(bad.status, 2);
  // Only the first line of the messages is compared, so text after it may change freely.
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "rawarch: bad date '2026-02-30' for --week-floor (YYYY-MM-DD, from 1980 on)");
}

TEST_F(SummaryTest, JsonObjectsCarryTheSameFigures) {
  const Output o = run_in(dir_, {"--summary", "--json", "garbage.log", "kinds.log", "empty.log"});
  EXPECT_EQ(o.status, 0);
  // Percentages have two decimals here against one in the table. A figure with nothing to measure
  // is null, not 0: the longest gap without gaps, and the times and percentages of an empty log.
  // The text ends after the third log, so there is no total object.
  EXPECT_EQ(o.out,
            R"({"log":"garbage.log","bytes":853,"first_utc":"2026-03-01T00:00:00Z",)"
            R"("last_utc":"2026-03-01T00:00:05Z","epochs":6,"fix_epochs":6,"fix_percent":100.00,)"
            R"("dead_reckoning_epochs":0,"dead_reckoning_percent":0.00,"gaps":0,)"
            R"("longest_gap_s":null,"damaged_bytes":13,"bad_checksum_frames":0,)"
            R"("bad_length_headers":1,"cut_end":false,)"
            R"("frames":{"81":6,"82":6,"83":6,"84":0,"85":0,"86":0,"other":0}})"
            "\n"
            R"({"log":"kinds.log","bytes":700,"first_utc":"2026-03-01T12:00:00Z",)"
            R"("last_utc":"2026-03-01T12:00:04Z","epochs":5,"fix_epochs":3,"fix_percent":60.00,)"
            R"("dead_reckoning_epochs":1,"dead_reckoning_percent":20.00,"gaps":0,)"
            R"("longest_gap_s":null,"damaged_bytes":0,"bad_checksum_frames":0,)"
            R"("bad_length_headers":0,"cut_end":false,)"
            R"("frames":{"81":5,"82":5,"83":5,"84":0,"85":0,"86":0,"other":0}})"
            "\n"
            R"({"log":"empty.log","bytes":0,"first_utc":null,"last_utc":null,"epochs":0,)"
            R"("fix_epochs":0,"fix_percent":null,"dead_reckoning_epochs":0,)"
            R"("dead_reckoning_percent":null,"gaps":0,"longest_gap_s":null,"damaged_bytes":0,)"
            R"("bad_checksum_frames":0,"bad_length_headers":0,"cut_end":false,)"
            R"("frames":{"81":0,"82":0,"83":0,"84":0,"85":0,"86":0,"other":0}})"
            "\n");
}

TEST_F(SummaryTest, ALogThatCannotBeReadIsNamedAndTheOthersStillGo) {
  std::filesystem::create_directory(dir_.path() / "folder");
  // A copy under a name that the argument "day" only reaches by having .LOG added.
  std::filesystem::copy_file(dir_.path() / "clean.log", dir_.path() / "day.LOG");
  const Output o = run_in(dir_, {"--summary", "missing", "clean.log", "folder", "day"});
  // Two of the four logs are summarised, and the two that fail still make the status 1.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "rawarch: could not open missing.LOG (tried missing, missing.LOG, missing.log: No such "
            "file or directory)\n"
            "rawarch: could not open folder.LOG (tried folder, folder.LOG, folder.log: Is a "
            "directory)\n");
  EXPECT_NE(o.out.find(" clean.log\n"), std::string::npos);
  EXPECT_NE(o.out.find(" day.LOG\n"), std::string::npos) << "found by the raw-log name rules";
  // The total counts the logs that were read, not the names given.
  EXPECT_NE(o.out.find(" total (2 logs)\n"), std::string::npos);
}

TEST_F(SummaryTest, AnOutputThatCannotBeWrittenIsAFailure) {
  std::ostream full(nullptr);  // every write fails, as on a full disk
  std::ostringstream err;
  const std::vector<std::string> args = {"--summary", dir_ / "clean.log"};
  // Calls run_rawarch directly because run_in always supplies a stream that can be written to. The
  // log itself is readable, so the failed output alone causes the status 1.
  EXPECT_EQ(run_rawarch(args, full, err), 1);
  EXPECT_EQ(err.str(), "rawarch: could not write the summary to standard output\n");
}

TEST_F(SummaryTest, EveryNumberOfJobsGivesTheSameOutput) {
  // Four rounds of seven logs and one missing name make 32 arguments, as many as the largest
  // number of jobs tried.
  std::vector<std::string> names;
  for (int round = 0; round < 4; ++round) {
    names.insert(names.end(), names_.begin(), names_.end());
    // Each missing name is different, so messages that came out in another order would show.
    names.push_back("missing" + std::to_string(round));
  }
  for (const bool json : {false, true}) {
    std::vector<std::string> base = {"--summary"};
    if (json) base.push_back("--json");
    base.insert(base.end(), names.begin(), names.end());
    std::vector<std::string> one = base;
    one.push_back("-j1");
    const Output reference = run_in(dir_, one);
    // The missing logs make each run end with 1; the runs with more jobs have to give the same
    // status as well as the same text.
    EXPECT_EQ(reference.status, 1);
    for (const char* jobs : {"-j2", "-j8", "-j32"}) {
      SCOPED_TRACE(jobs);
      std::vector<std::string> many = base;
      many.push_back(jobs);
      const Output o = run_in(dir_, many);
      EXPECT_EQ(o.out, reference.out);
      EXPECT_EQ(o.err, reference.err);
      EXPECT_EQ(o.status, reference.status);
    }
  }
}

}  // namespace
}  // namespace qx::rawarch
