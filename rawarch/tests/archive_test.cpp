// The GeoPackage archives: read back by real readers (ogrinfo, the GeoPackage validator) and by
// SQLite, with values equal to rawconv's tables and GPX of the same logs; logs kept, replaced
// and appended; the same archive for any number of jobs; a full disk, a kill and another writer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive_logs.h"
#include "archive_readers.h"
#include "full_disk.h"
#include "gpkg_binary.h"
#include "rawarch_app.h"
#include "scratch_dir.h"

namespace qx::rawarch {
namespace {

using test::command;
using test::dump;
using test::single;

// The script must exist at this path for the tests that need it to run; RealReadersTest::SetUp
// skips them when it does not.
constexpr const char* kValidator =
    "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py";

// Each test has its own fixture object and so its own scratch folder, which lets the tests reuse
// names such as a.gpkg without meeting each other's files.
class ArchiveTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ / name; }

  // rawarch with these arguments, its messages kept in err_.
  int rawarch(std::vector<std::string> args, const ArchiveOptions& archive = {}) {
    std::ostringstream out, err;
    RunOptions options;
    options.cores = 4;
    options.archive = archive;
    const int status = run_rawarch(args, out, err, options);
    // Each call replaces the messages of the one before, so a test has to check err_ before it
    // runs rawarch again. What goes to standard output is dropped.
    err_ = err.str();
    return status;
  }

  // Has the simulator binary write the log, with `where` pasted into its command line as further
  // options. ASSERT_EQ leaves only this helper when the simulator fails, so the caller goes on to
  // its next step.
  void rxsim_log(const std::string& name, int epochs, const std::string& where) {
    const test::CommandOutput o = command(std::string(RXSIM_BINARY) + " --write-log " + path(name) +
                                          " --epochs " + std::to_string(epochs) + " " + where);
    ASSERT_EQ(o.status, 0) << o.out;
  }

  // One epoch per second, `count` of them, starting `first` seconds after 2026-03-01T00:00:00Z. An
  // epoch takes 140 bytes, so 100 of them make the 14000 bytes that a test below expects.
  void crafted_log(const std::string& name, int first, int count) {
    test::write_file(path(name), test::epochs_at(test::seconds_from(first, count)));
  }

  qx::test::ScratchDir dir_{"rawarch-archive"};
  std::string err_;
};

// A point's longitude and latitude from its blob as SQLite gives it in hex.
std::array<double, 2> point_of(const std::string& hex) {
  // Two hex digits make one byte. The loop's bound leaves out a last odd digit, and an empty text
  // gives an empty blob.
  Blob blob;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    blob.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  const std::optional<BlobInfo> info = read_blob(blob);
  // NaN equals nothing and fails each comparison, so a blob that cannot be read falls outside a
  // bounding box and never matches a printed coordinate.
  if (!info || !info->envelope) return {NAN, NAN};
  // The envelope of a single point has no extent, so its lower corner is the point itself.
  return {info->envelope->min_x, info->envelope->min_y};
}

// The points and runs of rawconv's GPX track.
struct GpxCounts {
  std::size_t points = 0;
  std::size_t lines = 0;  // runs of two points or more
  // The limits start at the opposite ends of their ranges, so the first point replaces all four.
  // Without a point each minimum stays above its maximum, and merging such counts into others
  // changes nothing.
  double min_lat = 90, max_lat = -90, min_lon = 180, max_lon = -180;
};

// Goes through the text line by line rather than parsing XML, so it relies on rawconv writing at
// most one track point to a line.
GpxCounts gpx_counts(const std::string& gpx) {
  GpxCounts c;
  std::size_t in_run = 0;
  std::istringstream lines(gpx);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<trkseg>") != std::string::npos) in_run = 0;
    // A run is judged when it closes. One with a single point adds to the points but not to the
    // lines, since a line needs two ends.
    if (line.find("</trkseg>") != std::string::npos && in_run >= 2) ++c.lines;
    const std::size_t at = line.find("<trkpt lat=\"");
    if (at == std::string::npos) continue;
    ++c.points;
    ++in_run;
    // 12 is the length of the text searched for, up to and including the opening quote; stod then
    // stops at the closing quote. The 5 below does the same for lon=".
    const double lat = std::stod(line.substr(at + 12));
    const double lon = std::stod(line.substr(line.find("lon=\"") + 5));
    c.min_lat = std::min(c.min_lat, lat);
    c.max_lat = std::max(c.max_lat, lat);
    c.min_lon = std::min(c.min_lon, lon);
    c.max_lon = std::max(c.max_lon, lon);
  }
  return c;
}

// rawconv's report lines by their time of day.
std::map<int, std::vector<std::string>> report_by_tod(const std::string& report) {
  std::map<int, std::vector<std::string>> lines;
  std::istringstream in(report);
  std::string line;
  // The first three lines of the report are passed over without being looked at; a shorter report
  // simply gives an empty map.
  for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Lines with fewer than 19 words are left out, because the caller reads up to w[18]. The key
    // is the time of day alone, so a report has to stay within one day: a second line for the same
    // second would replace the first.
    if (w.size() >= 19) lines[std::stoi(w[0])] = w;
  }
  return lines;
}

// Rounds halves up to two digits, capped at 99: 0.7 gives "01", 2.5 gives "03" and 120 gives "99".
// The 1e-9 lifts a value that lies a hair under a half in binary, so 1.4999999995 becomes 2 and
// not 1.
std::string rounded_dop(double dop) {
  const int t = static_cast<int>(dop + 0.5 + 1e-9);
  char text[16];
  std::snprintf(text, sizeof text, "%02d", t < 100 ? t : 99);
  return text;
}

// Builds one archive from two simulated logs and, beside the logs, rawconv's GPX and report of the
// same data. The tests compare the two programs' results, so an error made by only one of them
// shows up.
class RealReadersTest : public ArchiveTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, so the bodies can count on both
    // programs and on the files made below.
    if (!test::have_program("ogrinfo") || !std::filesystem::exists(kValidator))
      GTEST_SKIP() << "GDAL's ogrinfo and validate_gpkg.py (gdal-bin, python3-gdal) are needed";
    // The two tracks lie in opposite quarters of the globe, one north and west, the other south
    // and east. A lost sign or swapped coordinates would therefore show in the extents.
    rxsim_log("day1.log", 1500,
              "--time 2026-03-01T12:00:00Z --lat 37.75 --lon -122.5 --speed 12 --heading 45");
    rxsim_log("day2.log", 900,
              "--time 2026-03-02T08:00:00Z --lat -33.9 --lon 151.2 --speed 3 --heading 200");
    ASSERT_EQ(rawarch({"--into", path("a.gpkg"), path("day1.log"), path("day2.log")}), 0) << err_;
    for (const char* log : {"day1.log", "day2.log"}) {
      // rawconv leaves day1.gpx and day1.OUT next to day1.log, and likewise for the second day;
      // the tests read them from there.
      const test::CommandOutput o = command(std::string(RAWCONV_BINARY) + " --gpx " + path(log));
      ASSERT_EQ(o.status, 0) << o.out;
    }
  }
};

TEST_F(RealReadersTest, TheValidatorFindsNothingToSay) {
  const test::CommandOutput o =
      command(std::string("python3 ") + kValidator + " " + path("a.gpkg"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  // SQLite gives the id back in decimal, so the constant is turned into decimal text as well.
  EXPECT_EQ(single(path("a.gpkg"), "PRAGMA application_id"), std::to_string(0x47504B47));
  EXPECT_EQ(single(path("a.gpkg"), "PRAGMA user_version"), "10300");
  // A GeoPackage must define these three reference systems: undefined Cartesian, undefined
  // geographic and WGS 84.
  EXPECT_EQ(test::query(path("a.gpkg"), "SELECT srs_id FROM gpkg_spatial_ref_sys ORDER BY srs_id"),
            (test::Rows{{"-1"}, {"0"}, {"4326"}}));
}

TEST_F(RealReadersTest, OgrinfoSeesBothLayersAsRawconvsTrackHasThem) {
  // Merges the counts and corners of both days, as the archive holds both logs in the same two
  // layers.
  GpxCounts all;
  for (const char* gpx : {"day1.gpx", "day2.gpx"}) {
    const GpxCounts c = gpx_counts(test::file_text(path(gpx)));
    all.points += c.points;
    all.lines += c.lines;
    all.min_lat = std::min(all.min_lat, c.min_lat);
    all.max_lat = std::max(all.max_lat, c.max_lat);
    all.min_lon = std::min(all.min_lon, c.min_lon);
    all.max_lon = std::max(all.max_lon, c.max_lon);
  }
  // Of the 2400 simulated epochs more than 2000 must have come through, so that two empty results
  // cannot pass as equal.
  ASSERT_GT(all.points, 2000u);
  const test::CommandOutput epochs = command("ogrinfo -ro -so " + path("a.gpkg") + " epochs");
  ASSERT_EQ(epochs.status, 0) << epochs.out;
  EXPECT_NE(epochs.out.find("Geometry: Point\n"), std::string::npos);
  // The line end belongs to the text searched for: without it a count of 240 would also be found
  // in "Feature Count: 2400".
  EXPECT_NE(epochs.out.find("Feature Count: " + std::to_string(all.points) + "\n"),
            std::string::npos)
      << epochs.out;
  // The newline put before each name ties it to the start of a line, so a longer name that merely
  // ends the same way does not count.
  for (const char* column :
       {"utc: DateTime", "log: String", "fix: String", "sats_used: Integer64",
        "sats_tracked: Integer64", "pdop: Real", "hdop: Real", "vdop: Real", "height: Real",
        "speed: Real", "course: Real", "error_estimate: Integer64"})
    EXPECT_NE(epochs.out.find(std::string("\n") + column), std::string::npos) << column;
  // The extent: the GPX's corners (7 decimals) as ogrinfo prints them (6).
  const test::Rows extent = test::query(
      path("a.gpkg"), "SELECT min_x, min_y, max_x, max_y FROM gpkg_contents WHERE table_name = "
                      "'epochs'");
  ASSERT_EQ(extent.size(), 1u);
  const double corners[] = {all.min_lon, all.min_lat, all.max_lon, all.max_lat};
  char text[128];
  // The expected line is made from the archive's own extent, not from the GPX corners. Those are
  // already rounded to 7 decimals, and rounding them again to 6 could give another last digit.
  std::snprintf(text, sizeof text, "Extent: (%.6f, %.6f) - (%.6f, %.6f)", std::stod(extent[0][0]),
                std::stod(extent[0][1]), std::stod(extent[0][2]), std::stod(extent[0][3]));
  // Rounding to 7 decimals moves a corner by up to 0.5e-7; the rest of the tolerance is for
  // floating-point error.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::stod(extent[0][i]), corners[i], 0.6e-7) << i;
  EXPECT_NE(epochs.out.find(text), std::string::npos) << text << "\n" << epochs.out;

  const test::CommandOutput tracks = command("ogrinfo -ro -so " + path("a.gpkg") + " tracks");
  ASSERT_EQ(tracks.status, 0) << tracks.out;
  EXPECT_NE(tracks.out.find("Geometry: Line String\n"), std::string::npos);
  EXPECT_NE(tracks.out.find("Feature Count: " + std::to_string(all.lines) + "\n"),
            std::string::npos)
      << tracks.out;
  for (const char* column : {"log: String", "first_utc: DateTime", "last_utc: DateTime",
                             "points: Integer64"})
    EXPECT_NE(tracks.out.find(std::string("\n") + column), std::string::npos) << column;
  // A run of a single point is in all.points but has no line to be counted in, so this also needs
  // each GPX run to have two points or more.
  EXPECT_EQ(single(path("a.gpkg"), "SELECT sum(points) FROM tracks"), std::to_string(all.points));
}

TEST_F(RealReadersTest, ValuesAreRawconvsTables) {
  // sha256sum prints the digest first, as 64 hex digits, and then the file's name; the substr
  // below keeps the digest.
  const test::CommandOutput sum = command("sha256sum " + path("day1.log"));
  EXPECT_EQ(test::query(path("a.gpkg"), "SELECT name, sha256, size, first_utc, last_utc FROM logs "
                                        "WHERE name = 'day1.log'"),
            (test::Rows{{"day1.log", sum.out.substr(0, 64),
                         std::to_string(std::filesystem::file_size(path("day1.log"))),
                         "2026-03-01T12:00:00.000Z", "2026-03-01T12:24:59.000Z"}}));
  // The second day's epochs stay out of both the report and the query below, since the report is
  // looked up by time of day only.
  const auto report = report_by_tod(test::file_text(path("day1.OUT")));
  const test::Rows rows = test::query(
      path("a.gpkg"), "SELECT hex(geom), utc, fix, sats_used, sats_tracked, pdop, hdop, vdop, "
                      "height, error_estimate FROM epochs WHERE log = 'day1.log' ORDER BY fid");
  ASSERT_GT(rows.size(), 1400u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1]);
    ASSERT_EQ(row[1].size(), 24u);
    // The fixed offsets rest on the 24-character form just checked, as in
    // 2026-03-01T12:24:59.000Z. That time gives 12 * 3600 + 24 * 60 + 59 = 44699.
    const int tod = std::stoi(row[1].substr(11, 2)) * 3600 + std::stoi(row[1].substr(14, 2)) * 60 +
                    std::stoi(row[1].substr(17, 2));
    // Has to come before report.at, which throws for a time the report does not have.
    ASSERT_EQ(report.count(tod), 1u);
    const std::vector<std::string>& w = report.at(tod);
    const std::array<double, 2> p = point_of(row[0]);
    char text[32];
    // The blob holds longitude first while the report prints latitude first, hence p[1] against
    // w[2] and p[0] against w[3]. Both are compared as text, at the report's five decimals.
    std::snprintf(text, sizeof text, "%.5f", p[1]);
    EXPECT_EQ(text, w[2]);
    std::snprintf(text, sizeof text, "%.5f", p[0]);
    EXPECT_EQ(text, w[3]);
    EXPECT_EQ(std::to_string(std::lround(std::stod(row[8]))), w[4]) << "height";
    // "new/dr/used/tracked/PRN..." and "pdop/hdop/vdop/err".
    const std::string& flags = w[17];
    // In a text such as "0/0/08/10/" the dead-reckoning digit is at 2, the satellites used at 4
    // and those tracked at 7. stoi reads "08" as 8, which matches the archive's unpadded number.
    EXPECT_EQ(std::stoi(flags.substr(4, 2)), std::stoi(row[3])) << flags;
    EXPECT_EQ(std::stoi(flags.substr(7, 2)), std::stoi(row[4])) << flags;
    EXPECT_EQ(flags[2] == '1', row[2] == "dr") << flags;
    const std::string dops = rounded_dop(std::stod(row[5])) + "/" + rounded_dop(std::stod(row[6])) +
                             "/" + rounded_dop(std::stod(row[7])) + "/";
    // The report's error field has three digits: 12 becomes "012", and values above 999 are
    // compared as 999.
    std::snprintf(text, sizeof text, "%03d", std::min(std::stoi(row[9]), 999));
    EXPECT_EQ(dops + text, w[18]);
  }
}

TEST_F(RealReadersTest, TheSpatialIndexAnswersABoundingBox) {
  const test::Rows rows = test::query(path("a.gpkg"), "SELECT hex(geom) FROM epochs");
  // A box over part of the first day's track: its south-west quarter.
  double x1 = 180, y1 = 90, x2 = -180, y2 = -90;
  for (const auto& row : test::query(path("a.gpkg"), "SELECT hex(geom) FROM epochs WHERE log = "
                                                      "'day1.log'")) {
    const std::array<double, 2> p = point_of(row[0]);
    x1 = std::min(x1, p[0]), y1 = std::min(y1, p[1]), x2 = std::max(x2, p[0]),
    y2 = std::max(y2, p[1]);
  }
  // Halving both sides keeps the south-west quarter. The first day's track runs north-east, along
  // the diagonal of its box, so a good part of its points stays inside.
  x2 = (x1 + x2) / 2;
  y2 = (y1 + y2) / 2;
  std::size_t inside = 0;
  for (const auto& row : rows) {
    const std::array<double, 2> p = point_of(row[0]);
    if (p[0] >= x1 && p[0] <= x2 && p[1] >= y1 && p[1] <= y2) ++inside;
  }
  // The box has to catch many points but fewer than half of them. Otherwise a filter that finds
  // nothing, or one that is ignored, could give the expected count.
  ASSERT_GT(inside, 100u);
  ASSERT_LT(inside, rows.size() / 2);
  char box[160];
  std::snprintf(box, sizeof box, "%.9f %.9f %.9f %.9f", x1, y1, x2, y2);
  const test::CommandOutput o =
      command("ogrinfo -ro -so -spat " + std::string(box) + " " + path("a.gpkg") + " epochs");
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_NE(o.out.find("Feature Count: " + std::to_string(inside) + "\n"), std::string::npos)
      << o.out;
  // The join drops index entries without an epoch, so this count reaches the number of rows only
  // when each epoch has its entry.
  EXPECT_EQ(single(path("a.gpkg"), "SELECT count(*) FROM rtree_epochs_geom r JOIN epochs e ON "
                                   "r.id = e.fid"),
            std::to_string(rows.size()));
}

TEST_F(ArchiveTest, ALogIsKeptReplacedWhenItGrewAndAppendedWhenNew) {
  // The second copy of day1.log needs a folder of its own: the archive knows a log by its file
  // name without the folder, and that is what makes this one a replacement.
  std::filesystem::create_directory(path("later"));
  crafted_log("day1.log", 0, 100);
  crafted_log("later/day1.log", 0, 250);  // the same day log, grown
  crafted_log("day2.log", 86400, 60);
  const std::string a = path("a.gpkg");
  // The archive's rows with their times of change.
  const auto changed = [](const std::string& archive) {
    std::string text = dump(archive);
    for (const auto& row : test::query(archive, "SELECT last_change FROM gpkg_contents"))
      text += row[0];
    return text;
  };
  const auto counts = [&a] {
    return test::query(a, "SELECT l.name, l.size, (SELECT count(*) FROM epochs e WHERE e.log = "
                          "l.name), (SELECT count(*) FROM tracks t WHERE t.log = l.name) FROM "
                          "logs l ORDER BY l.fid");
  };
  struct Step {
    const char* log;
    const char* message;
    test::Rows counts;
  };
  // The order matters, as each step starts from the archive the previous one left. Sizes follow
  // from 140 bytes an epoch: 250 epochs are 35000 bytes and 60 are 8400.
  const std::vector<Step> steps = {
      {"day1.log", "day1.log added (100 points, 1 line)", {{"day1.log", "14000", "100", "1"}}},
      {"day1.log", "day1.log is already there, unchanged", {{"day1.log", "14000", "100", "1"}}},
      {"later/day1.log", "later/day1.log replaced its earlier copy (250 points, 1 line)",
       {{"day1.log", "35000", "250", "1"}}},
      {"day2.log", "day2.log added (60 points, 1 line)",
       {{"day1.log", "35000", "250", "1"}, {"day2.log", "8400", "60", "1"}}},
      {"later/day1.log", "later/day1.log is already there, unchanged",
       {{"day1.log", "35000", "250", "1"}, {"day2.log", "8400", "60", "1"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.log);
    // Before the first step there is no archive, and a read-only open would throw rather than
    // create one.
    const std::string before = std::filesystem::exists(a) ? changed(a) : "";
    ASSERT_EQ(rawarch({"--into", a, path(step.log)}), 0) << err_;
    // Each message starts with the log's name, so path() puts the scratch folder in front of it
    // just as rawarch prints it.
    EXPECT_EQ(err_, "rawarch: " + a + ": " + path(step.message) + "\n");
    EXPECT_EQ(counts(), step.counts);
    if (std::string(step.message).find("unchanged") != std::string::npos) {
      EXPECT_TRUE(changed(a) == before) << "an unchanged log leaves the archive as it was";
    }
    // Catches index entries left behind by a replaced log: after the third step there must be 250
    // entries, not 100 + 250.
    EXPECT_EQ(single(a, "SELECT count(*) FROM rtree_epochs_geom"),
              single(a, "SELECT count(*) FROM epochs"));
    EXPECT_EQ(single(a, "SELECT count(*) FROM rtree_tracks_geom"),
              single(a, "SELECT count(*) FROM tracks"));
  }
  EXPECT_FALSE(std::filesystem::exists(a + "-wal")) << "a single file once rawarch is done";
}

TEST_F(ArchiveTest, EveryNumberOfJobsMakesTheSameArchive) {
  std::vector<std::string> logs;
  for (int i = 0; i < 6; ++i) {
    // The logs differ in length, from 50 to 100 epochs, and start 1000 seconds apart, so no two
    // share a time.
    crafted_log("log" + std::to_string(i) + ".log", 1000 * i, 50 + 10 * i);
    logs.push_back(path("log" + std::to_string(i) + ".log"));
  }
  logs.push_back(path("log2.log"));  // a log named twice: kept once
  std::string reference;
  for (const char* jobs : {"-j1", "-j3", "-j8"}) {
    SCOPED_TRACE(jobs);
    // jobs + 1 skips the dash, giving j1.gpkg, j3.gpkg and j8.gpkg. Each run thus starts without
    // an archive instead of finding the logs already there.
    const std::string a = path(std::string(jobs + 1) + ".gpkg");
    std::vector<std::string> args = {"--into", a, jobs};
    args.insert(args.end(), logs.begin(), logs.end());
    ASSERT_EQ(rawarch(args), 0) << err_;
    std::string messages = err_;
    // The archive's name differs between the runs, so it is cut out of the messages before they
    // are compared.
    for (std::size_t at; (at = messages.find(a)) != std::string::npos;)
      messages.erase(at, a.size());
    // The first run, with one job, sets the reference and so matches itself; the real comparisons
    // are those of the later runs.
    if (reference.empty()) reference = dump(a) + messages;
    EXPECT_TRUE(dump(a) + messages == reference);
  }
}

TEST_F(ArchiveTest, GpkgWritesEachLogsArchiveBesideIt) {
  crafted_log("day1.log", 0, 40);
  crafted_log("day2.LOG", 100, 30);
  // The second log is named without its extension and found as day2.LOG. The archive takes the
  // stem, day2.gpkg, while the name stored in it keeps the extension.
  ASSERT_EQ(rawarch({"--gpkg", path("day1.log"), path("day2")}), 0) << err_;
  EXPECT_EQ(single(path("day1.gpkg"), "SELECT count(*) FROM epochs"), "40");
  EXPECT_EQ(single(path("day2.gpkg"), "SELECT group_concat(name) FROM logs"), "day2.LOG");
  ASSERT_EQ(rawarch({"--gpkg", path("day1.log")}), 0);
  EXPECT_EQ(err_, "rawarch: " + path("day1.gpkg") + ": " + path("day1.log") +
                      " is already there, unchanged\n");
}

TEST_F(ArchiveTest, TheArchiveIsNeverALogOfItself) {
  crafted_log("day1.log", 0, 10);
  ASSERT_EQ(rawarch({"--into", path("a.gpkg"), path("day1.log")}), 0);
  // The link has another name but leads to the same file, so comparing the paths as text would not
  // be enough to recognise the archive.
  std::filesystem::create_symlink(path("a.gpkg"), path("link.gpkg"));
  // The refused argument makes the status 1, yet the log after it is still handled, as the second
  // message shows.
  EXPECT_EQ(rawarch({"--into", path("a.gpkg"), path("link.gpkg"), path("day1.log")}), 1);
  EXPECT_EQ(err_, "rawarch: " + path("link.gpkg") + ": is the archive itself; not added\n" +
                      "rawarch: " + path("a.gpkg") + ": " + path("day1.log") +
                      " is already there, unchanged\n");
  // With --gpkg the archive's name comes from the log's, so a.gpkg would be written into itself.
  EXPECT_EQ(rawarch({"--gpkg", path("a.gpkg")}), 1);
  EXPECT_EQ(err_, "rawarch: " + path("a.gpkg") + ": is the archive itself; not added\n");
  EXPECT_EQ(single(path("a.gpkg"), "SELECT group_concat(name) FROM logs"), "day1.log");
}

TEST_F(ArchiveTest, WhatIsNotAGeoPackageIsLeftAlone) {
  crafted_log("day1.log", 0, 10);
  // Two kinds of wrong file: plain text that SQLite cannot open as a database, and a proper
  // database made by the sqlite3 program that lacks what marks a GeoPackage.
  test::write_file(path("notes.gpkg"), test::text_bytes("my notes, not a database\n"));
  ASSERT_EQ(test::command("sqlite3 " + path("other.gpkg") + " 'CREATE TABLE t(x)'").status, 0);
  const std::string other = test::file_text(path("other.gpkg"));
  struct Case {
    const char* archive;
    const char* why;
  };
  for (const Case& c :
       {Case{"notes.gpkg", "not a GeoPackage (not an SQLite database)"},
        Case{"other.gpkg", "not a GeoPackage (an SQLite database of another kind)"}}) {
    SCOPED_TRACE(c.archive);
    const std::string before = test::file_text(path(c.archive));
    EXPECT_EQ(rawarch({"--into", path(c.archive), path("day1.log")}), 1);
    EXPECT_EQ(err_, "rawarch: " + path(c.archive) + ": " + c.why + "; left as it is\n");
    EXPECT_TRUE(test::file_text(path(c.archive)) == before) << "the file is left as it was";
  }
}

// Runs rawarch in a child process; returns its wait status.
int in_child(const std::function<int()>& run) {
  const pid_t pid = fork();
  // _exit ends the child without exit handlers or the destructors of the fixture, which it holds
  // as a copy; the parent still needs what they would clean up.
  if (pid == 0) _exit(run());
  int status = 0;
  waitpid(pid, &status, 0);
  // This is the raw status from waitpid, to be taken apart with WIFSIGNALED and its relatives, not
  // an exit code.
  return status;
}

// Starts from an archive holding a log of 300 epochs, then lets adding one of 40000 go wrong.
// before_ is the dump that the archive must still give afterwards.
class DamageTest : public ArchiveTest {
 protected:
  void SetUp() override {
    crafted_log("first.log", 0, 300);
    // About 5.6 MB of log, enough for the write to be well under way when the disk fills or the
    // kill comes.
    crafted_log("big.log", 1000, 40000);
    ASSERT_EQ(rawarch({"--into", path("a.gpkg"), path("first.log")}), 0) << err_;
    before_ = dump(path("a.gpkg"));
  }
  // The archive at `archive` holds what it held before, for SQLite and, when installed, for
  // ogrinfo, both reading only.
  void expect_unchanged(const std::string& archive) {
    EXPECT_TRUE(dump(archive) == before_) << "the archive holds what it held before";
    if (test::have_program("ogrinfo")) {
      const test::CommandOutput o = command("ogrinfo -ro -so " + archive + " epochs");
      EXPECT_EQ(o.status, 0);
      EXPECT_NE(o.out.find("Feature Count: 300\n"), std::string::npos) << o.out;
    }
  }
  std::string before_;
};

// A real full disk (a small tmpfs, or a file size limit where none can be mounted) under a copy
// of the archive: the log fails, said so, and the archive is as it was.
class FullDiskTest : public DamageTest,
                     public ::testing::WithParamInterface<qx::test::FullDiskKind> {};

TEST_P(FullDiskTest, LeavesTheArchiveAsItWas) {
  const qx::test::FullDiskKind kind = GetParam();
  // Room for the copied archive and 300,000 bytes more. Spread over big.log's 40000 epochs that is
  // 7.5 bytes each, so the log cannot fit.
  const std::size_t room = std::filesystem::file_size(path("a.gpkg")) + 300'000;
  const bool ran = qx::test::run_on_full_disk(kind, room, [&](const std::filesystem::path& full) {
    const std::string archive = (full / "a.gpkg").string();
    std::filesystem::copy_file(path("a.gpkg"), archive);
    EXPECT_EQ(rawarch({"--into", archive, path("big.log")}), 1);
    // The two kinds fail with different errors: a full file system is reported as such by SQLite,
    // while a file size limit makes the write itself fail.
    const std::string why = kind == qx::test::FullDiskKind::tmpfs
                                ? "database or disk is full"
                                : "disk I/O error (File too large)";
    EXPECT_EQ(err_, "rawarch: " + archive + ": " + path("big.log") + " not added: " + why +
                        "; the archive is as it was before it\n");
    expect_unchanged(archive);
  });
  // This stands outside the lambda because GTEST_SKIP returns from the function it is in, and here
  // that must be the test.
  if (!ran) GTEST_SKIP() << "no " << kind << " here";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FullDiskTest,
                         ::testing::Values(qx::test::FullDiskKind::tmpfs,
                                           qx::test::FullDiskKind::file_size_limit),
                         [](const auto& info) {
                           return info.param == qx::test::FullDiskKind::tmpfs ? "tmpfs"
                                                                              : "file_size_limit";
                         });

TEST_F(DamageTest, AKillMidLogLeavesTheArchiveAsItWas) {
  ArchiveOptions options;
  // SIGKILL cannot be caught, so no rollback or cleanup runs in the child. At row 30000 of 40000
  // the log is only partly written.
  options.on_row = [](std::uint64_t rows) {
    if (rows == 30000) raise(SIGKILL);  // well past the page cache: pages are in the log file
  };
  const int status = in_child([&] {
    return rawarch({"--into", path("a.gpkg"), path("big.log")}, options);
  });
  // If the hook were never reached, the child would exit normally and the checks below would prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // A hot journal has to be rolled back by someone who may write, so a read-only reader could not
  // open the archive.
  EXPECT_FALSE(std::filesystem::exists(path("a.gpkg-journal"))) << "no hot journal for readers";
  expect_unchanged(path("a.gpkg"));
  // Comes after the read-only check, since this run writes to the archive. The same log then goes
  // in whole: 300 + 40000 epochs.
  EXPECT_EQ(rawarch({"--into", path("a.gpkg"), path("big.log")}), 0) << err_;
  EXPECT_EQ(single(path("a.gpkg"), "SELECT count(*) FROM epochs"), "40300");
}

TEST_F(ArchiveTest, AnotherWriterIsWaitedFor) {
  crafted_log("day1.log", 0, 20);
  crafted_log("day2.log", 100, 20);
  ASSERT_EQ(rawarch({"--into", path("a.gpkg"), path("day1.log")}), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("a.gpkg").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, before anything is written, and holds it until
  // the COMMIT below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  ArchiveOptions quick;
  // A short limit keeps the test quick; the 200 ms come back in the message as 0.2 s.
  quick.lock_wait_ms = 200;
  EXPECT_EQ(rawarch({"--into", path("a.gpkg"), path("day2.log")}, quick), 1);
  EXPECT_EQ(err_, "rawarch: " + path("a.gpkg") +
                      ": another program is writing to it; gave up after 0.2 s\n");

  ArchiveOptions patient;  // the other writer finishes once rawarch waits for it
  bool waited = false;
  // The lock is released from inside rawarch's own wait, so the test needs neither a second thread
  // nor a sleep. rawarch then has to try again and succeed.
  patient.on_lock_wait = [&] {
    waited = true;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  };
  EXPECT_EQ(rawarch({"--into", path("a.gpkg"), path("day2.log")}, patient), 0) << err_;
  EXPECT_TRUE(waited);
  EXPECT_EQ(single(path("a.gpkg"), "SELECT count(*) FROM logs"), "2");
  sqlite3_close(other);
}

}  // namespace
}  // namespace qx::rawarch
