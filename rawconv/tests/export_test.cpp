// rawconv --nmea and --gpx as users run them: the built binary in a scratch directory, the names
// of the exports beside the tables, the tables unchanged by them, and the error rules.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crafted_logs.h"
#include "log_builder.h"
#include "test_files.h"

namespace qx::rawconv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::read_file;
using test::write_file;

// Resumes one character after each hit, so overlapping matches count as well: "aa" occurs twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Three epochs with a fix (no 84: the 81 flags say 3D), 22.9068 S 43.1729 W, 11 m.
Bytes sample_log() {
  Bytes log;
  for (std::uint8_t s = 0; s < 3; ++s) {
    test::Fix fix;
    // Times of week are in milliseconds, so the three fixes are one second apart, in step with the
    // seconds of the time frames.
    fix.tow = 302400000 + 1000u * s;
    fix.a = -229068000;
    fix.b = -431729000;
    fix.c = 11;
    fix.sats = 4;
    fix.prns = {5, 12, 17, 30};
    // Each round appends an 81, an 82 and an 83, which together complete one epoch.
    log = test::join({log, fix_frame(fix), test::time_frame(1, 2, s),
                      test::track_frame(2, {{0x83, 17, 120}, {0x83, 5, 90}})});
  }
  return log;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::fresh_test_dir("rawconv_export"); }
  void TearDown() override { fs::remove_all(dir_); }

  struct Run {
    int status;
    std::string err;
  };
  // Runs the binary through the shell from inside the scratch directory, so messages show short
  // relative names. The args are not quoted and split into words, so file names in them must not
  // hold spaces. Input comes from /dev/null, so a prompt cannot block the test.
  Run run(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" RAWCONV_BINARY "' " + args +
                                " </dev/null >/dev/null 2>.stderr";
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit code. The status is -1 if the shell did not
    // exit normally, which no test expects.
    Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / ".stderr")};
    fs::remove(dir_ / ".stderr");
    return r;
  }
  // Looks at the name without following a link, so a dangling link counts as existing.
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_ / name)); }
  std::string file(const std::string& name) const { return read_file(dir_ / name); }

  fs::path dir_;
};

TEST_F(ExportTest, BesideTheTablesInOnePassTheTablesUnchanged) {
  write_file(dir_ / "raw3.log", sample_log());
  // The run without options provides the reference tables for the comparison below.
  ASSERT_EQ(run("raw3.log").status, 0);
  const std::string report = file("raw3.OUT");
  const std::string pvt = file("raw3.PVT");
  EXPECT_FALSE(exists("raw3.nmea"));
  EXPECT_FALSE(exists("raw3.gpx"));

  ASSERT_EQ(run("--gpx raw3.log --nmea").status, 0);
  EXPECT_EQ(file("raw3.OUT"), report);
  EXPECT_EQ(file("raw3.PVT"), pvt);
  const std::string nmea = file("raw3.nmea");
  // Degrees become degrees and minutes: 0.9068 * 60 = 54.408 gives 2254.40800, and 0.1729 * 60 =
  // 10.374 gives 04310.37400.
  EXPECT_EQ(count(nmea, "$GPGGA,010200.00,2254.40800,S,04310.37400,W,1,04,"), 1u) << nmea;
  // Six sentences for each of the three epochs.
  EXPECT_EQ(count(nmea, "\r\n"), 3u * 6);
  const std::string gpx = file("raw3.gpx");
  // rfind with position 0 can match at the start alone, so this checks how the file begins.
  EXPECT_EQ(gpx.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"", 0), 0u);
  EXPECT_EQ(count(gpx, "<name>raw3.log</name>"), 2u);
  EXPECT_EQ(count(gpx, "<trkpt lat=\"-22.9068000\" lon=\"-43.1729000\">"), 3u);
  EXPECT_EQ(count(gpx, "<time>1994-06-15T01:02:0"), 3u);
  // The two closing lines are 9 + 7 = 16 characters with their line feeds.
  EXPECT_EQ(gpx.substr(gpx.size() - 16), "  </trk>\n</gpx>\n");

  // One option alone writes its file alone; a name without an extension gets them appended, and
  // the track is named after the file, not its folder.
  fs::create_directory(dir_ / "DIR.X");
  // The dot in the folder name must not be taken for the start of an extension, or the export
  // would land beside the folder as DIR.nmea.
  write_file(dir_ / "DIR.X" / "RAW", sample_log());
  ASSERT_EQ(run("--nmea DIR.X/RAW").status, 0);
  EXPECT_TRUE(exists("DIR.X/RAW.nmea"));
  EXPECT_FALSE(exists("DIR.X/RAW.gpx"));
  ASSERT_EQ(run("DIR.X/RAW --gpx").status, 0);
  EXPECT_EQ(count(file("DIR.X/RAW.gpx"), "<name>RAW</name>"), 2u);
}

// Each rule of the exports on a crafted log: the exact GGA of every epoch, the other sentences
// named, the track's points and segments; the tables stay as the converter always wrote them.
TEST_F(ExportTest, CraftedLogsGiveTheirExactSentencesAndTrack) {
  namespace crafted = qx::test;
  for (const crafted::CraftedLog& log : crafted::crafted_logs()) {
    SCOPED_TRACE(log.legend);
    const crafted::Bytes stream = crafted::crafted_stream(log.seconds);
    write_file(dir_ / "crafted.log", Bytes(stream.begin(), stream.end()));
    ASSERT_EQ(run("--nmea --gpx crafted.log").status, 0);
    const std::string nmea = file("crafted.nmea");
    EXPECT_EQ(crafted::bodies_of(nmea, "GPGGA"), log.gga) << nmea;
    for (const std::string& other : log.others) {
      const std::string type = other.substr(0, 5);
      const std::vector<std::string> written = crafted::bodies_of(nmea, type);
      EXPECT_NE(std::find(written.begin(), written.end(), other), written.end())
          << other << " in\n" << nmea;
    }
    EXPECT_EQ(crafted::gpx_lines_of(file("crafted.gpx")), log.gpx) << file("crafted.gpx");
  }
}

TEST_F(ExportTest, AWeekFloorMovesTheExportsDatesAndLeavesTheTables) {
  write_file(dir_ / "raw3.log", sample_log());
  ASSERT_EQ(run("raw3.log --nmea --gpx").status, 0);
  const std::string report = file("raw3.OUT");
  const std::string pvt = file("raw3.PVT");
  EXPECT_EQ(count(file("raw3.nmea"), ",150694,"), 3u);  // RMC's date as logged

  // 1994-06-15 is before the floor: one rollover later it is 2014-01-29.
  ASSERT_EQ(run("--week-floor 2000-01-01 raw3.log --nmea --gpx").status, 0);
  EXPECT_EQ(file("raw3.OUT"), report);
  EXPECT_EQ(file("raw3.PVT"), pvt);
  EXPECT_EQ(count(file("raw3.nmea"), ",290114,"), 3u);
  EXPECT_EQ(count(file("raw3.nmea"), ",29,01,2014,"), 3u);  // ZDA
  EXPECT_EQ(count(file("raw3.gpx"), "<time>2014-01-29T01:02:0"), 3u);
  // A floor the dates are not before changes nothing.
  ASSERT_EQ(run("--week-floor=1994-06-15 raw3.log --nmea").status, 0);
  EXPECT_EQ(count(file("raw3.nmea"), ",150694,"), 3u);

  for (const char* bad : {"--week-floor 1994-02-30 raw3.log", "raw3.log --week-floor"}) {
    SCOPED_TRACE(bad);
    const Run r = run(bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("rawconv: --week-floor ", 0), 0u) << r.err;
  }
}

TEST_F(ExportTest, AnExportThatDoesNotOpenOrIsTheInput) {
  write_file(dir_ / "DATA.LOG", sample_log());
  // A directory of that name cannot be opened for writing, so the GPX export fails while the log
  // itself is sound.
  fs::create_directory(dir_ / "DATA.gpx");
  Run r = run("DATA --nmea --gpx");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file DATA.gpx\a\n");

  const Bytes log = sample_log();
  write_file(dir_ / "X.nmea", log);
  // Replacing the extension of X.nmea gives X.nmea again, so the export would overwrite its own
  // input. The input must come through byte for byte.
  r = run("--nmea X.nmea");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file X.nmea\a\n");
  EXPECT_EQ(file("X.nmea"), std::string(log.begin(), log.end()));
  EXPECT_FALSE(exists("X.OUT")) << "refused before anything is truncated";
}

TEST_F(ExportTest, AFullDiskIsReportedWithTheExportsName) {
  write_file(dir_ / "DATA.LOG", sample_log());
  for (const char* full : {"DATA.nmea", "DATA.gpx"}) {
    SCOPED_TRACE(full);
    // Removes what the previous round left, link or file. Otherwise create_symlink would throw on
    // an existing name, and the first export would still lead to the full device in the second
    // round.
    for (const char* name : {"DATA.nmea", "DATA.gpx"}) fs::remove(dir_ / name);
    fs::create_symlink("/dev/full", dir_ / full);
    const Run r = run("DATA --nmea --gpx");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Could not write output file ") + full + "\a\n");
  }
}

}  // namespace
}  // namespace qx::rawconv
