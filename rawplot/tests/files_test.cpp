// The rawplot program as users run it: the built binary in a scratch directory, its pictures read
// back (the PNG with cairo, the SVG by xmllint and by its stroked paths, the PDF by its header),
// its arguments, messages and exit statuses.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Index 10 falls on 122.500 W, the mean of all 21 longitudes. The picture test relies on this
    // when it looks for the track in the middle of the plot.
    e.longitude = -122.501 + 0.0001 * i;
    e.mode = i >= 16 ? 5 : 4;
    e.channels = {{0x83, 12, 120, 40, 30}, {0x83, 25, 90, 65, 200}};
    epochs.push_back(e);
  }
  return epochs;
}

// Gives each test its own scratch directory holding track.log, named after the process and the
// test so that tests running side by side do not share files. SetUp clears the directory before
// filling it, because an earlier process with the same number may have left one behind.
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
  Run run(const std::string& args) {
    // The redirections are relative and belong to the command after the cd, so both output files
    // land in the scratch directory. With stderr going to a file, the program does not see a
    // terminal there. RAWPLOT_BINARY has to be a string literal, as it is joined to its neighbours
    // by the compiler.
    const std::string command = "cd '" + dir_.string() + "' && '" RAWPLOT_BINARY "' " + args +
                                " </dev/null >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    // A shell that did not end by exiting gives status -1, which none of the tests expects. Both
    // outputs are read here, before the files are removed below.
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
  // Searching backwards from position 0 can match at the very start only, so this says that the
  // text begins with the XML declaration.
  ASSERT_EQ(text.rfind("<?xml", 0), 0u);
  // A missing xmllint fails the test instead of skipping the check, but ADD_FAILURE does not stop
  // it, so the paths and images below are still examined.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + svg.string() + "'").c_str()), 0);
  } else {
    ADD_FAILURE() << "xmllint is missing (scripts/deps --test installs libxml2-utils)";
  }
  // Paths are told apart by colour alone, so this works only while no two series share a stroke
  // colour. A count of 2 would mean that a series was broken into several paths or that something
  // else is stroked in its colour.
  const std::map<std::uint32_t, int> paths = stroked_paths(text);
  for (const auto& [name, colour] :
       std::vector<std::pair<const char*, Rgb>>{{"altitude", palette::kAltitude},
                                                {"satellites", palette::kSats},
                                                {"PDOP", palette::kPdop},
                                                {"HDOP", palette::kHdop},
                                                {"VDOP", palette::kVdop},
                                                {"error", palette::kError}}) {
    SCOPED_TRACE(name);
    const auto it = paths.find(hex(colour));
    ASSERT_NE(it, paths.end());
    EXPECT_EQ(it->second, 1);
  }
  // The signal strips and the track's points are one embedded image each.
  std::size_t images = 0;
  for (std::size_t at = text.find("<image"); at != std::string::npos;
       at = text.find("<image", at + 1))
    ++images;
  EXPECT_EQ(images, 2u);
}

TEST_F(RawplotFiles, APdfAndTheFormatChosenByOptionOrExtension) {
  ASSERT_EQ(run("--pdf track.log").status, 0);
  EXPECT_EQ(read_file(dir_ / "track.pdf").substr(0, 5), "%PDF-");
  // The capital letters matter: the extension must choose the format whatever its case.
  ASSERT_EQ(run("track.log -o page.SVG").status, 0);
  EXPECT_EQ(read_file(dir_ / "page.SVG").substr(0, 5), "<?xml");
  ASSERT_EQ(run("track.log --output=page.png --pdf").status, 0);  // the option wins
  EXPECT_EQ(read_file(dir_ / "page.png").substr(0, 5), "%PDF-");
  ASSERT_EQ(run("track.log -o page.bin").status, 0);  // an unknown extension: PNG
  // A PNG begins with a byte that is not text, followed by the letters PNG, hence the start at 1.
  EXPECT_EQ(read_file(dir_ / "page.bin").substr(1, 3), "PNG");
}

TEST_F(RawplotFiles, ALogWithoutEpochsGivesAPageThatSaysSo) {
  test::write_file(dir_ / "empty.log", {});
  // Frames open with "$$", so nearly every byte here looks like the start of one, yet no epoch
  // comes out. Such a log, like the empty one, is no error: the status is 0 and a page of full
  // width is written.
  test::write_file(dir_ / "noise.log", test::Bytes(5000, '$'));
  for (const char* name : {"empty", "noise"}) {
    SCOPED_TRACE(name);
    const Run r = run(std::string(name) + ".log");
    EXPECT_EQ(r.status, 0) << r.err;
    const Png png = read_png(dir_ / (std::string(name) + ".png"));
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
  // On Linux /dev/full can be opened, but writing to it fails as on a full disk. That is how the
  // last case reaches the "Could not write" message and not "Could not open".
  fs::create_symlink("/dev/full", dir_ / "full.png");
  // A log name without an extension is reported with .LOG added, one with an extension as it was
  // typed. Each message ends with the bell character before the line feed.
  const std::vector<Case> cases = {
      {"no such log", "NOLOG", "Could not open input file NOLOG.LOG\a\n"},
      {"no such log with an extension", "NOLOG.bin", "Could not open input file NOLOG.bin\a\n"},
      {"a folder is not a log", "folder.log", "Could not open input file folder.log\a\n"},
      {"a picture in a missing folder", "track.log -o nowhere/x.png",
       "Could not open output file nowhere/x.png\a\n"},
      {"the log itself as the picture", "track.log -o ./track.log",
       "Could not open output file ./track.log\a\n"},
      {"a full device, through a link", "track.log -o full.png",
       "Could not write output file full.png\a\n"},
  };
  // Kept to show at the end that "./track.log", another spelling of the input's own name, was
  // refused before the log was cut short or overwritten.
  const std::string log_before = read_file(dir_ / "track.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Run r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file(dir_ / "track.log"), log_before);
  EXPECT_FALSE(fs::exists(dir_ / "NOLOG.png"));
  // The failed write must leave the link itself in place, neither deleted nor replaced by a plain
  // file.
  EXPECT_TRUE(fs::is_symlink(dir_ / "full.png"));
}

TEST_F(RawplotFiles, RefusedCommandLinesAndTheInfoOptions) {
  // Status 2 stands for a command line that is refused, against 1 for a file that fails. The list
  // has an unknown option, bad sizes, a bad time, a missing value, a value where none belongs, no
  // log at all and a date that does not exist.
  for (const std::string args : {"--no-such-option track.log", "track.log --size 100x100",
                                 "track.log --size 1600x", "track.log --from noon", "track.log -o",
                                 "track.log --svg=yes", "", "--to 2026-02-30T00:00 track.log"}) {
    SCOPED_TRACE(args);
    const Run r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The line feed before "Usage" requires the usage text to start on a line of its own, after
    // the message.
    EXPECT_NE(r.err.find("\nUsage: rawplot"), std::string::npos) << r.err;
  }
  EXPECT_NE(run("--bogus").err.find("'--bogus'"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "track.png"));

  // Help wins over the log named beside it, so nothing is drawn; the last check of the test makes
  // sure of that.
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
  // A time of day becomes its first moment at or after the log's start at noon. 11:00 is therefore
  // noon + 86400 - 3600, the next morning, and 23:00 to 01:00 gives 11 and 13 hours after noon.
  const std::vector<Case> cases = {
      {{"--from", "12:00:05", "--to", "12:00:10"}, noon + 5, noon + 10},
      {{"--from", "11:00"}, noon + 86400 - 3600, std::nullopt},  // 11:00 has passed: the next day's
      {{"--to", "11:00"}, std::nullopt, noon + 86400 - 3600},
      {{"--from", "23:00", "--to", "01:00"}, noon + 11 * 3600, noon + 13 * 3600},  // over midnight
      {{"--from=2026-03-01T12:00:07Z", "--to", "2026-03-01 12:00:08"}, noon + 7, noon + 8},
      {{}, std::nullopt, std::nullopt},
  };
  // One open log serves all the cases, so time_selection has to give its answer wherever an
  // earlier call left the reading position. The deleter closes the file even when an ASSERT leaves
  // the test early.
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
  // A refused time gives no selection, and the message names both the text and the option it was
  // given to.
  EXPECT_FALSE(time_selection(parse_command_line(std::vector<std::string>{"x", "--to", "25:00"}),
                              log.get(), error));
  EXPECT_EQ(error, "bad time '25:00' for --to");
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
