// The exports read back by a real client: gpsbabel turns NAME.gpx and NAME.nmea into CSV, whose
// points must be the positions of NAME.PVT and the times of day of NAME.OUT, within the formats'
// rounding, for a log in each of the four position formats. Skipped, saying so, when gpsbabel is
// not installed (scripts/deps --test installs it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ecef.h"
#include "log_builder.h"
#include "receiver_epoch.h"
#include "test_files.h"
#include "utm.h"

namespace qx::rawconv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

constexpr double kPi = 3.141592653589793;
constexpr double kMetresPerDegree = 111319.49;

std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, by)) fields.push_back(field);
  return fields;
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A log of 120 epochs at 1 Hz, 1994-06-15 from 23:58:30 UTC (over midnight into the next day,
// which the 82's date then says), moving south-west from 33.45 S 70.66 W at 520 m, with ten
// seconds missing after the 60th epoch and no fix for the five epochs after the 100th.
struct LogPoint {
  double lat, lon, alt;
};

Bytes health(std::uint8_t mode) {
  Bytes body(17, 0);
  body[5] = mode;  // byte 10
  return test::make_frame(0x84, body);
}

Bytes time_date(int day, int seconds_of_day) {
  const int h = seconds_of_day / 3600, m = seconds_of_day / 60 % 60, s = seconds_of_day % 60;
  return test::make_frame(0x82, {1, 0x07, 0xCA, 6, static_cast<std::uint8_t>(day),
                                 static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                                 static_cast<std::uint8_t>(s), 0});
}

Bytes make_log(std::uint8_t position_format) {
  Bytes log;
  for (int i = 0; i < 120; ++i) {
    if (i >= 60 && i < 70) continue;
    const LogPoint p{-33.45 - 0.0002 * i, -70.66 - 0.00031 * i, 520.0 + 0.5 * i};
    test::Fix fix;
    fix.format = static_cast<std::uint8_t>(position_format | 0x02);  // knots
    fix.tow = static_cast<std::uint32_t>(345480000 + 1000 * i);
    fix.va = 250;
    fix.vb = 22500;
    fix.pdop = 210;
    fix.hdop = 110;
    fix.vdop = 180;
    fix.sats = 6;
    fix.prns = {2, 5, 9, 14, 21, 30};
    // Five old fixes (the 84 says "no fix" only later, which no longer decides).
    if (i > 100 && i <= 105) fix.flags = 0x01;
    if (position_format == kPositionEcef) {
      const EcefPosition e = geodetic_to_ecef(p.lat, p.lon, p.alt);
      fix.a = static_cast<std::int32_t>(e.x);
      fix.b = static_cast<std::int32_t>(e.y);
      fix.c = static_cast<std::int32_t>(e.z);
    } else if (position_format == kPositionUtm) {
      const UtmPosition u = utm_from_geodetic(p.lat, p.lon);
      fix.a = u.northing;
      fix.b = u.easting;
      // Altitude (bytes 19-20), zone, hemisphere.
      fix.c = static_cast<std::int32_t>((static_cast<std::uint32_t>(p.alt) << 16) |
                                        (static_cast<std::uint32_t>(u.zone) << 8) |
                                        (u.hemisphere == 'S' ? 1u : 0u));
    } else {
      fix.a = static_cast<std::int32_t>(std::lround(p.lat * 1e7));
      fix.b = static_cast<std::int32_t>(std::lround(p.lon * 1e7));
      fix.c = static_cast<std::int32_t>(position_format == kPositionLatLonFeet
                                            ? std::lround(p.alt / 0.3048)
                                            : std::lround(p.alt));
    }
    const int tod = 23 * 3600 + 58 * 60 + 30 + i;
    log = test::join({log, health(i > 102 && i <= 107 ? 2 : 4), fix_frame(fix),
                      time_date(tod < 86400 ? 15 : 16, tod % 86400),
                      test::track_frame(6, {{0x83, 2, 120}, {0x83, 5, 110}, {0x83, 9, 100}})});
  }
  return log;
}

struct Point {
  double lat, lon, alt;
  int tod;  // seconds of the day, UTC
};

// gpsbabel's CSV of a track: one point per row, located by the header's column names.
std::vector<Point> read_csv(const fs::path& path) {
  const std::vector<std::string> lines = lines_of(path);
  std::vector<Point> points;
  if (lines.empty()) return points;
  std::map<std::string, std::size_t> column;
  const std::vector<std::string> names = split(lines[0], ',');
  for (std::size_t i = 0; i < names.size(); ++i) column[names[i]] = i;
  for (const char* needed : {"Latitude", "Longitude", "Altitude", "Time"}) {
    EXPECT_TRUE(column.count(needed)) << needed << " in " << lines[0];
    if (!column.count(needed)) return points;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = split(lines[i], ',');
    const std::vector<std::string> hms = split(f.at(column["Time"]), ':');
    points.push_back({std::stod(f.at(column["Latitude"])), std::stod(f.at(column["Longitude"])),
                      std::stod(f.at(column["Altitude"])),
                      (std::stoi(hms.at(0)) * 60 + std::stoi(hms.at(1))) * 60 +
                          std::stoi(hms.at(2))});
  }
  return points;
}

class GpsbabelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "gpsbabel is not installed: `scripts/deps --test` installs it (as root)";
    dir_ = fs::temp_directory_path() / ("rawconv_gpsbabel_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  int shell(const std::string& command) {
    const int raw = std::system(("cd '" + dir_.string() + "' && " + command).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path dir_;
};

TEST_P(GpsbabelTest, ReadsTheExportsBackToThePositionsAndTimesOfTheTables) {
  const int format = GetParam();
  const Bytes log = make_log(static_cast<std::uint8_t>(format));
  test::write_file(dir_ / "TRACK.LOG", log);
  ASSERT_EQ(shell("'" RAWCONV_BINARY "' --nmea --gpx TRACK.LOG 2>&1"), 0);
  ASSERT_EQ(shell("TZ=UTC gpsbabel -t -i gpx -f TRACK.gpx -o unicsv,utc=0 -F gpx.csv 2>&1"), 0);
  ASSERT_EQ(shell("TZ=UTC gpsbabel -t -i nmea -f TRACK.nmea -o unicsv,utc=0 -F nmea.csv 2>&1"),
            0);

  // The tables: the time of day of each report line, the position of each PVT line.
  const std::vector<std::string> report = lines_of(dir_ / "TRACK.OUT");
  const std::vector<std::string> pvt = lines_of(dir_ / "TRACK.PVT");
  ASSERT_EQ(report.size(), 3 + pvt.size());
  std::map<int, std::vector<double>> table;  // tod -> the PVT line's position fields
  for (std::size_t i = 0; i < pvt.size(); ++i) {
    std::vector<double> fields;
    for (const std::string& f : split(pvt[i], ' '))
      if (!f.empty()) fields.push_back(std::stod(f));
    table[std::stoi(report[3 + i].substr(0, 5))] = {fields.at(1), fields.at(2), fields.at(3)};
  }
  ASSERT_EQ(table.size(), 110u);

  for (const char* csv : {"gpx.csv", "nmea.csv"}) {
    SCOPED_TRACE(csv);
    const std::vector<Point> points = read_csv(dir_ / csv);
    ASSERT_EQ(points.size(), 105u) << "the epochs with a fix";
    for (const Point& p : points) {
      SCOPED_TRACE(testing::Message() << "time of day " << p.tod);
      ASSERT_TRUE(table.count(p.tod));
      const std::vector<double>& t = table[p.tod];
      const double metres_east = kMetresPerDegree * std::cos(p.lat * kPi / 180);
      if (format == kPositionEcef) {
        // Whole metres cut toward zero in the log; CSV degrees to 1e-6 (0.11 m).
        const EcefPosition e = geodetic_to_ecef(p.lat, p.lon, p.alt);
        EXPECT_NEAR(e.x, t[0], 1.3);
        EXPECT_NEAR(e.y, t[1], 1.3);
        EXPECT_NEAR(e.z, t[2], 1.3);
      } else if (format == kPositionUtm) {
        const UtmPosition u = utm_from_geodetic(p.lat, p.lon);
        EXPECT_NEAR(u.northing, t[0], 1.2);
        EXPECT_NEAR(u.easting, t[1], 1.2);
        EXPECT_NEAR(p.alt, t[2], 0.05);
      } else {
        // The PVT's degrees to 1e-5, the CSV's to 1e-6.
        EXPECT_NEAR(p.lat, t[0], 6e-6);
        EXPECT_NEAR((p.lon - t[1]) * metres_east / kMetresPerDegree, 0.0, 6e-6);
        const double metres = format == kPositionLatLonFeet ? t[2] * 0.3048 : t[2];
        EXPECT_NEAR(p.alt, metres, 0.051);
      }
    }
  }
  // The ten missing seconds start a new segment; so does the loss of fix.
  std::ifstream gpx(dir_ / "TRACK.gpx");
  const std::string text((std::istreambuf_iterator<char>(gpx)), std::istreambuf_iterator<char>());
  std::size_t segments = 0;
  for (std::size_t at = text.find("<trkseg>"); at != std::string::npos;
       at = text.find("<trkseg>", at + 1))
    ++segments;
  EXPECT_EQ(segments, 3u);
}

INSTANTIATE_TEST_SUITE_P(PositionFormats, GpsbabelTest,
                         ::testing::Values(0x00, int{kPositionLatLonFeet}, int{kPositionEcef},
                                           int{kPositionUtm}),
                         [](const testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case 0x00: return std::string("LatLonMetres");
                             case kPositionLatLonFeet: return std::string("LatLonFeet");
                             case kPositionEcef: return std::string("Ecef");
                             default: return std::string("Utm");
                           }
                         });

}  // namespace
}  // namespace qx::rawconv
