// The rawplot program as users run it: the built binary in a scratch directory, its pictures read
// back (the PNG with cairo, the SVG by xmllint and by its stroked paths, the PDF by its paper,
// its texts and a reader of its own), its arguments, messages and exit statuses.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "layout.h"
#include "page.h"
#include "painter.h"
#include "pdf_reader.h"
#include "plot_data.h"
#include "plot_log_builder.h"
#include "qx_version.h"
#include "rawplot_app.h"

namespace qx::rawplot {
namespace {

namespace fs = std::filesystem;
using test::TestEpoch;

// A file that is missing or cannot be opened reads as an empty string, so a caller sees it as a
// failed comparison and not as an error of its own.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// 21 epochs a second apart along the parallel 37.752 N, from 122.501 W to 122.499 W; the last
// five dead reckoning, the rest 3D, with DOPs, an error estimate and two tracked channels.
std::vector<TestEpoch> parallel_track() {
  std::vector<TestEpoch> epochs;
  for (int i = 0; i <= 20; ++i) {
    TestEpoch e;
    e.second = 43200 + i;
    e.longitude = -122.501 + 0.0001 * i;
    e.fix_flags = i >= 16 ? 0x04 : 0;  // dead reckoning from the 16th on
    e.channels = {{0x83, 12, 120, 40, 30}, {0x83, 25, 90, 65, 200}};
    epochs.push_back(e);
  }
  return epochs;
}

class RawplotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rawplot_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    test::write_file(dir_ / "track.log", test::log_of(parallel_track()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  // Runs rawplot in the scratch directory; `args` is shell text.
  Run run(const std::string& args) { return shell("'" RAWPLOT_BINARY "' " + args); }
  // Runs a shell command in the scratch directory.
  Run shell(const std::string& line) {
    const std::string command =
        "cd '" + dir_.string() + "' && " + line + " </dev/null >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / ".stdout"),
          read_file(dir_ / ".stderr")};
    fs::remove(dir_ / ".stdout");
    fs::remove(dir_ / ".stderr");
    return r;
  }
  fs::path dir_;
};

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  // Rows are stored one after another: in a picture 100 wide, at(2.7, 3.2) is element 3 * 100 + 2
  // = 302. The point must lie inside the picture, since nothing checks it here.
  std::uint32_t at(double x, double y) const {
    return pixels[static_cast<std::size_t>(std::floor(y)) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(std::floor(x))];
  }
};

// A file that cannot be read gives a picture of 0 by 0 without pixels, which the callers' size
// checks catch. Cairo returns a surface in an error state and not a null pointer, so the destroy
// at the end is right in both cases.
Png read_png(const fs::path& path) {
  Png png;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    png.width = cairo_image_surface_get_width(s);
    png.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are found by the stride in bytes, because cairo may pad a row beyond width * 4. The
    // mask then drops the top byte of each pixel, which is alpha or unused, so that pixels compare
    // directly with hex().
    for (int y = 0; y < png.height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < png.width; ++x) png.pixels.push_back(row[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(s);
  return png;
}

// Rounds to the nearest step and does not cut off, so a colour made from whole bytes comes back as
// the same bytes. For example {1, 0.5, 0} becomes 0xFF8000, as 127.5 rounds up to 128.
std::uint32_t hex(const Rgb& c) {
  return static_cast<std::uint32_t>(std::lround(c.r * 255)) << 16 |
         static_cast<std::uint32_t>(std::lround(c.g * 255)) << 8 |
         static_cast<std::uint32_t>(std::lround(c.b * 255));
}

// Each of the three channels is compared by itself. With the default tolerance 0x2E9E44 matches
// 0x319E44, 3 apart in red, but not 0x329E44.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  }
  return true;
}

TEST_F(RawplotFiles, APngReadBackHasTheTrackWhereItsPointsAre) {
  const Run r = run("track");  // no extension: track.log opens, track.png is written
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const Png png = read_png(dir_ / "track.png");
  // The size checks are ASSERTs because at() would index outside an empty or smaller picture
  // further down.
  ASSERT_EQ(png.width, kDefaultWidth);
  ASSERT_EQ(png.height, kDefaultHeight);

  // The track fills 90 % of the plot's width around its middle, which is the mean position.
  const Rect plot = page_layout(kDefaultWidth, kDefaultHeight).track_plot;
  const double cx = plot.x + plot.w / 2, cy = plot.y + plot.h / 2;
  EXPECT_TRUE(near_colour(png.at(cx, cy), hex(fix_kind_colour(FixKind::fix_3d))))
      << std::hex << png.at(cx, cy);
  // Index 10 is in the middle and index 20 at 0.45 of the plot's width to the right, half of the
  // 90 %. Index 18 therefore lies at (18 - 10) / 10 = 0.8 of that distance, and from index 16 on
  // the mode is dead reckoning.
  const double dr_x = cx + 0.8 * 0.45 * plot.w;  // the 19th point, dead reckoning
  EXPECT_TRUE(near_colour(png.at(dr_x, cy), hex(fix_kind_colour(FixKind::dead_reckoning))))
      << std::hex << png.at(dr_x, cy);
  // The same sum for index 7: (7 - 10) / 10 = -0.3, to the left of the middle.
  const double west_x = cx - 0.3 * 0.45 * plot.w;  // the 8th point, 3D
  EXPECT_TRUE(near_colour(png.at(west_x, cy), hex(fix_kind_colour(FixKind::fix_3d))));
  // Above and below the track the plot is empty: white or a grid line, nothing darker.
  for (const double y : {plot.y + plot.h * 0.2, plot.y + plot.h * 0.8}) {
    // Seven samples from 21 pixels left of the middle to 21 right of it, so a stray line that
    // misses one sample can still be met by another.
    for (int dx = -3; dx <= 3; ++dx) {
      const std::uint32_t p = png.at(cx + dx * 7, y);
      EXPECT_TRUE(p == 0xFFFFFF || near_colour(p, hex(palette::kGrid), 2)) << std::hex << p;
    }
  }
}

// The first row from the top of the plot, in its middle column, that has the colour; -1: none.
int first_row_of(const Png& png, const Rect& plot, const Rgb& colour) {
  for (int y = static_cast<int>(plot.y); y < plot.bottom(); ++y) {
    if (near_colour(png.at(plot.x + plot.w / 2, y), hex(colour), 12)) return y;
  }
  return -1;
}

TEST_F(RawplotFiles, ASeriesAtTheTopOfItsAxisIsDrawnInsideTheFrame) {
  std::vector<TestEpoch> epochs = parallel_track();
  for (TestEpoch& e : epochs) {
    e.err = 10;
    e.sats = 10;
    e.mode = 4;
  }
  test::write_file(dir_ / "top.log", test::log_of(epochs));
  ASSERT_EQ(run("top.log").status, 0);
  const Png png = read_png(dir_ / "top.png");
  const PageLayout l = page_layout(kDefaultWidth, kDefaultHeight);
  struct Case {
    const char* legend;
    Rect plot;
    Rgb colour;
  };
  for (const Case& c : {Case{"an error estimate of 10 m", l.error_plot, palette::kError},
                        Case{"10 satellites in the fix", l.sats_plot, palette::kSats}}) {
    SCOPED_TRACE(c.legend);
    EXPECT_TRUE(near_colour(png.at(c.plot.x + c.plot.w / 2, c.plot.y), hex(palette::kFrame)));
    const int row = first_row_of(png, c.plot, c.colour);
    EXPECT_GE(row, c.plot.y + 3);  // clear of the frame and its antialiasing
    EXPECT_LT(row, c.plot.y + c.plot.h * 0.15);
  }
}

TEST_F(RawplotFiles, TheScaleBarLeavesTheEndOfATrackInItsCornerVisible) {
  // A track from the north-east corner of the plot to the south-west one, where the scale bar
  // used to be: the end square shows in the legend's black.
  const PageLayout l = page_layout(kDefaultWidth, kDefaultHeight);
  const double east = 2000, north = east * l.track_plot.h / l.track_plot.w;
  std::vector<TestEpoch> epochs = parallel_track();
  for (std::size_t i = 0; i < epochs.size(); ++i) {
    const double f = 0.5 - static_cast<double>(i) / static_cast<double>(epochs.size() - 1);
    epochs[i].latitude = 37.752 + north * f / 111'000;
    epochs[i].longitude = -122.5 + east * f / (111'320 * std::cos(37.752 * 3.14159265 / 180));
    epochs[i].mode = 4;
  }
  test::write_file(dir_ / "sw.log", test::log_of(epochs));
  ASSERT_EQ(run("sw.log").status, 0);
  const Png png = read_png(dir_ / "sw.png");

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(std::fopen((dir_ / "sw.log").c_str(), "rb"),
                                                      std::fclose);
  const PlotData d = read_plot_data(log.get(), {}, data_shape(l, PageFormat::png));
  ASSERT_TRUE(d.last_point);
  const double x = l.track_plot.x + d.view.x(d.last_point->east);
  const double y = l.track_plot.y + d.view.y(d.last_point->north);
  EXPECT_LT(x, l.track_plot.x + 0.1 * l.track_plot.w);  // in the corner indeed
  EXPECT_GT(y, l.track_plot.bottom() - 0.1 * l.track_plot.h);
  for (const double dx : {-2.0, 0.0, 2.0}) {
    for (const double dy : {-2.0, 0.0, 2.0})
      EXPECT_TRUE(near_colour(png.at(x + dx, y + dy), hex(palette::kText), 6))
          << std::hex << png.at(x + dx, y + dy);
  }
}

TEST_F(RawplotFiles, TheSizeOptionSetsThePage) {
  // The option follows the log's name here and precedes it in the SVG test, so both orders are
  // covered.
  ASSERT_EQ(run("track.log --size 800x600 -o small.png").status, 0);
  const Png png = read_png(dir_ / "small.png");
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 600);
}

// The stroke colours of the SVG's stroked paths, each with how many paths use it.
std::map<std::uint32_t, int> stroked_paths(const std::string& svg) {
  // The SVG gives a colour as percentages, and times 2.55 brings them back to 0..255: 18.04 %
  // becomes 46, or 0x2E. The keys thus have the same form as hex(). The pattern takes paths with
  // fill:none only, and [^"]* keeps the match inside one style attribute.
  std::map<std::uint32_t, int> count;
  const std::regex stroke(
      "<path style=\"fill:none;[^\"]*stroke:rgb\\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\\)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), stroke); it != std::sregex_iterator();
       ++it) {
    auto channel = [&](int i) {
      return static_cast<std::uint32_t>(std::lround(std::stod((*it)[i]) * 2.55));
    };
    ++count[channel(1) << 16 | channel(2) << 8 | channel(3)];
  }
  return count;
}

TEST_F(RawplotFiles, AnSvgIsWellFormedWithOneStrokedPathPerSeries) {
  ASSERT_EQ(run("--svg track.log").status, 0);
  const fs::path svg = dir_ / "track.svg";
  const std::string text = read_file(svg);
  ASSERT_EQ(text.rfind("<?xml", 0), 0u);
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + svg.string() + "'").c_str()), 0);
  } else {
    ADD_FAILURE() << "xmllint is missing (scripts/deps --test installs libxml2-utils)";
  }
  const std::map<std::uint32_t, int> paths = stroked_paths(text);
  for (const auto& [name, colour] :
       std::vector<std::pair<const char*, Rgb>>{{"altitude", palette::kAltitude},
                                                {"satellites", palette::kSats},
                                                {"speed", palette::kSpeed},
                                                {"course", palette::kCourse},
                                                {"tracked", palette::kSatsTracked},
                                                {"above the mask", palette::kSatsAboveMask},
                                                {"PDOP", palette::kPdop},
                                                {"HDOP", palette::kHdop},
                                                {"VDOP", palette::kVdop},
                                                {"error", palette::kError}}) {
    SCOPED_TRACE(name);
    const auto it = paths.find(hex(colour));
    ASSERT_NE(it, paths.end());
    EXPECT_EQ(it->second, 1);
  }
  // The signal strips, the fix kind strip and the track's points are one embedded image each.
  std::size_t images = 0;
  for (std::size_t at = text.find("<image"); at != std::string::npos;
       at = text.find("<image", at + 1))
    ++images;
  EXPECT_EQ(images, 3u);
}

TEST_F(RawplotFiles, TheFormatByTheExtensionThatMustAgreeWithTheOption) {
  struct Case {
    const char* args;
    int status;
    const char* picture;  // the file written, none when refused
    const char* magic;    // its first bytes after the first one
  };
  const std::vector<Case> cases = {
      {"--pdf track.log", 0, "track.pdf", "PDF-"},
      {"track.log -o page.SVG", 0, "page.SVG", "?xml"},
      {"track.log --svg -o page.svg", 0, "page.svg", "?xml"},
      {"track.log --output=page --svg", 0, "page", "?xml"},  // no extension: the option's
      {"track.log -o page", 0, "page", "PNG"},                // or PNG
      {"track.log -o page.png --pdf", 2, "page.png", nullptr},
      {"--svg track.log -o page.pdf", 2, "page.pdf", nullptr},
      {"track.log -o page.jpg", 2, "page.jpg", nullptr},  // an unknown extension
      {"track.log -o page.jpg --png", 2, "page.jpg", nullptr},
      {"track.log --pdf --size 800x600", 2, "track.pdf", nullptr},  // a PDF is on paper
      {"track.log --page A4", 2, "track.png", nullptr},             // PNG and SVG are not
      {"track.log --pdf --page B5", 2, "track.pdf", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Run r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.magic != nullptr) {
      EXPECT_EQ(read_file(dir_ / c.picture).substr(1, 3), std::string(c.magic).substr(0, 3));
      fs::remove(dir_ / c.picture);
    } else {
      EXPECT_FALSE(fs::exists(dir_ / c.picture));
      EXPECT_TRUE(r.err.ends_with("\nTry 'rawplot --help'.\n")) << r.err;
    }
  }
}

TEST_F(RawplotFiles, APdfIsALandscapePageOfPaperWithItsTexts) {
  struct Case {
    const char* args;
    const char* picture;
    double width, height;  // points
  };
  for (const Case& c : {Case{"--pdf track.log", "track.pdf", 841.89, 595.28},
                        Case{"track.log -o a3.pdf --page a3", "a3.pdf", 1190.55, 841.89},
                        Case{"track.log --pdf --page=Letter", "track.pdf", 792, 612}}) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(run(c.args).status, 0);
    const std::string pdf = read_file(dir_ / c.picture);
    EXPECT_EQ(test::pdf_page_box(pdf, "MediaBox"), (std::vector<double>{0, 0, c.width, c.height}));
    // A PDF reader of its own renders the page at that size (at 72 dots an inch, a dot a point).
    if (std::system("command -v gdalinfo >/dev/null 2>&1") == 0) {
      const Run info = shell("gdalinfo --config GDAL_PDF_DPI 72 " + std::string(c.picture));
      char size[64];
      std::snprintf(size, sizeof size, "Size is %ld, %ld", std::lround(c.width),
                    std::lround(c.height));
      EXPECT_NE(info.out.find(size), std::string::npos) << info.out << info.err;
    } else {
      ADD_FAILURE() << "gdalinfo is missing (scripts/deps --test installs gdal-bin)";
    }
    // The texts shown, one after the other (cairo may show neighbours in one operation).
    std::string text;
    for (const std::string& line : test::pdf_text(pdf)) text += line + "\n";
    for (const char* want :
         {"track.log\n", "Ground track\n", "Altitude above the ellipsoid (m)\n", "Speed (km/h",
          "\nSatellites\n", "above the mask", "Dilution of precision, with a fix\n",
          "Error estimate (m)\n", "Fix kind\n", "UTC\n", "12:00:10", "2026-03-01\n", "ch 10\n"}) {
      EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    }
  }
}

TEST_F(RawplotFiles, ALogWithoutEpochsGivesAPageThatSaysSo) {
  test::write_file(dir_ / "empty.log", {});
  test::write_file(dir_ / "noise.log", test::Bytes(5000, '$'));
  // One status frame: a frame, though no epoch.
  test::write_file(dir_ / "status.log", test::frame(0x84, 24, test::Bytes(17, 0)));
  const struct {
    const char* name;
    std::string err;
  } cases[] = {
      {"empty", "empty.log: no receiver frames found\n"},
      {"noise", "noise.log: no receiver frames found\n"},
      {"status", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Run r = run(std::string(c.name) + ".log");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    const Png png = read_png(dir_ / (std::string(c.name) + ".png"));
    EXPECT_EQ(png.width, kDefaultWidth);
  }
}

TEST_F(RawplotFiles, FilesThatCannotBeOpenedReadOrWritten) {
  struct Case {
    const char* legend;
    std::string args;
    std::string err;
  };
  fs::create_directory(dir_ / "folder.log");
  fs::create_symlink("/dev/full", dir_ / "full.png");
  fs::create_symlink("track.log", dir_ / "same.png");
  fs::copy_file(dir_ / "track.log", dir_ / "log.png");
  const std::vector<Case> cases = {
      {"no such log", "NOLOG",
       "Could not open input file NOLOG.LOG (tried NOLOG, NOLOG.LOG, NOLOG.log: No such file or "
       "directory)\a\n"},
      {"no such log with an extension", "NOLOG.bin",
       "Could not open input file NOLOG.bin (tried NOLOG.bin: No such file or directory)\a\n"},
      {"a folder is not a log", "folder.log",
       "Could not open input file folder.log (tried folder.log: Is a directory)\a\n"},
      {"a picture in a missing folder", "track.log -o nowhere/x.png",
       "Could not open output file nowhere/x.png\a\n"},
      {"the log itself as the picture, through a link", "track.log -o ./same.png",
       "Could not open output file ./same.png\a\n"},
      {"a log named as its picture would be", "log.png", "Could not open output file log.png\a\n"},
      {"a full device, through a link", "track.log -o full.png",
       "Could not write output file full.png\a\n"},
  };
  const std::string log_before = read_file(dir_ / "track.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Run r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file(dir_ / "track.log"), log_before);
  EXPECT_EQ(read_file(dir_ / "log.png"), log_before);
  EXPECT_FALSE(fs::exists(dir_ / "NOLOG.png"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "full.png"));
}

TEST_F(RawplotFiles, RefusedCommandLinesAndTheInfoOptions) {
  for (const std::string args : {"--no-such-option track.log", "track.log --size 100x100",
                                 "track.log --size 1600x", "track.log --from noon", "track.log -o",
                                 "track.log --svg=yes", "", "--to 2026-02-30T00:00 track.log"}) {
    SCOPED_TRACE(args);
    const Run r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("rawplot: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'rawplot --help'.\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
  EXPECT_NE(run("--bogus").err.find("'--bogus'"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "track.png"));

  const Run help = run("track.log --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage());
  const Run version = run("--version");
  EXPECT_EQ(version.out, std::string("rawplot (") + kPackageName + ") " + kVersion + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "track.png"));
}

TEST_F(RawplotFiles, FromAndToAsDatesOrTimesOfDayAfterTheLogsStart) {
  // The log runs from 12:00:00 to 12:00:20 on 2026-03-01.
  const std::int64_t noon = test::kMarch1 + 43200;
  struct Case {
    std::vector<std::string> args;
    std::optional<std::int64_t> from, to;
  };
  const std::vector<Case> cases = {
      {{"--from", "12:00:05", "--to", "12:00:10"}, noon + 5, noon + 10},
      {{"--from", "11:00"}, noon + 86400 - 3600, std::nullopt},  // 11:00 has passed: the next day's
      {{"--to", "11:00"}, std::nullopt, noon + 86400 - 3600},
      {{"--from", "23:00", "--to", "01:00"}, noon + 11 * 3600, noon + 13 * 3600},  // over midnight
      {{"--from=2026-03-01T12:00:07Z", "--to", "2026-03-01 12:00:08"}, noon + 7, noon + 8},
      {{}, std::nullopt, std::nullopt},
      // A floor after the log's dates: they are a week rollover, 7168 days later.
      {{"--week-floor", "2030-01-01", "--from", "12:00:05"}, noon + 7168 * 86400 + 5, std::nullopt},
      {{"--week-floor=2026-03-01", "--from", "12:00:05"}, noon + 5, std::nullopt},
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(
      std::fopen((dir_ / "track.log").c_str(), "rb"), std::fclose);
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("track.log");
    std::string error;
    const std::optional<TimeSelection> got =
        time_selection(parse_command_line(args), log.get(), error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->from, c.from);
    EXPECT_EQ(got->to, c.to);
  }
  std::string error;
  EXPECT_FALSE(time_selection(parse_command_line(std::vector<std::string>{"x", "--to", "25:00"}),
                              log.get(), error));
  EXPECT_EQ(error, "bad time '25:00' for --to");
  EXPECT_FALSE(time_selection(
      parse_command_line(std::vector<std::string>{"x", "--week-floor", "2026-02-29"}), log.get(), error));
  EXPECT_EQ(error, "bad date '2026-02-29' for --week-floor (YYYY-MM-DD, from 1980 on)");
  // The epochs walked take the moved dates too.
  TimeSelection floored;
  floored.week_floor_ms = (test::kMarch1 + 86400) * 1000;
  std::vector<std::int64_t> times;
  walk_log(log.get(), floored, [&times](const PlotEpoch& e) { times.push_back(e.utc); });
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), noon + 7168 * 86400);
  // The part drawn runs to the end and says which part it is.
  const Run r = run("track.log --from 12:00:05 --to 12:00:10 -o part.png");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_png(dir_ / "part.png").width, kDefaultWidth);
}

TEST_F(RawplotFiles, ProgressOnATerminalIsWipedAtTheEnd) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {(dir_ / "track.log").string()};
  // Runs inside the test process because a string stream cannot be a terminal: the first option
  // asks for progress as on one, the second is the log size from which it is shown. The log has 21
  // epochs of 164 bytes, 3444 in all, so 0 shows progress and 1,000,000 keeps it quiet. The path
  // is absolute, as no cd comes before it.
  EXPECT_EQ(run_rawplot(args, out, err, RunOptions{true, 0}), 0);
  const std::string shown = err.str();
  EXPECT_NE(shown.find("\rrawplot: reading the log, 100%"), std::string::npos);
  EXPECT_EQ(shown.back(), '\r');  // the line blanked and the cursor back at its start
  std::ostringstream quiet;
  EXPECT_EQ(run_rawplot(args, out, quiet, RunOptions{true, 1'000'000}), 0);  // a small log
  EXPECT_EQ(quiet.str(), "");
  release_drawing_caches();  // as the program does at its end: nothing left for the leak checker
}

}  // namespace
}  // namespace qx::rawplot
