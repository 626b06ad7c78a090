// A log read into the drawing data: small logs and the series they reduce to, gaps, losses of
// fix, epochs without a UTC time, a part of the log, positions in every format, the header's
// texts, and the same epochs as the converter on damaged logs.
#include "plot_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inverse.h"
#include "page.h"
#include "plot_log_builder.h"
#include "utm.h"

namespace qx::rawplot {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::kMarch1;
using test::TestEpoch;

// Deleter for the unique_ptrs below. unique_ptr calls it only for a non-null pointer, so fclose
// never gets a null.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Puts the log's bytes in a temporary file and reduces it to five time columns by default, so that
// each series can be written as five words and compared with describe()'s text.
PlotData read(const Bytes& log, const TimeSelection& selection = {}, std::size_t columns = 5) {
  std::unique_ptr<std::FILE, FileCloser> file(test::temporary_log(log));
  EXPECT_NE(file, nullptr);
  DataShape shape;
  shape.time_columns = columns;
  shape.track_width = shape.track_height = 100;
  return read_plot_data(file.get(), selection, shape);
}

// Default stream precision is six significant digits, so the float nearest to 2.1 prints as "2.1"
// and not with its binary remainder.
std::string number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A reduced series as text, a word per column: "." empty; "v" one point; "first..last" more,
// with "[low,high]" when the extremes lie beyond the ends; "~" before a column joined to the
// point before it.
std::string describe(const SeriesReducer& r) {
  std::string out;
  for (const Column& c : r.columns()) {
    if (!out.empty()) out += ' ';
    if (c.count == 0) {
      out += '.';
      continue;
    }
    if (c.joined) out += '~';
    out += number(c.first);
    if (c.count > 1) {
      out += "..";
      out += number(c.last);
      // The extremes are written only when first and last do not already give them: 0..1 with a
      // peak of 60 becomes "0..1[0,60]", while a constant column stays "10..10".
      if (c.low < std::min(c.first, c.last) || c.high > std::max(c.first, c.last)) {
        out += '[';
        out += number(c.low);
        out += ',';
        out += number(c.high);
        out += ']';
      }
    }
  }
  return out;
}

// Epochs `step` seconds apart from `from` up to and including `to`, at one altitude: every(0, 120,
// 30, 10) gives five, at 0, 30, 60, 90 and 120. The step must be positive, or the loop does not
// end.
std::vector<TestEpoch> every(std::int64_t from, std::int64_t to, std::int64_t step,
                             std::int32_t altitude) {
  std::vector<TestEpoch> out;
  for (std::int64_t t = from; t <= to; t += step) {
    TestEpoch e;
    e.second = t;
    e.altitude = altitude;
    out.push_back(e);
  }
  return out;
}

struct LogCase {
  const char* legend;
  std::vector<TestEpoch> epochs;
  std::string altitude, sats, pdop;
  std::string gap_columns;  // a character per column: '#' inside a gap
  std::string tracked, above_mask;  // (8 and 9 unless a case says otherwise)
  std::string fix_kinds;    // a character per column: its kinds (3, 2, D, N), '.' none
};

std::vector<LogCase> log_cases() {
  std::vector<LogCase> cases;
  {
    LogCase c{"steady, one epoch per column", every(0, 120, 30, 0),
              "10 ~20 ~30 ~40 ~50",           "6 ~6 ~6 ~6 ~6",
              "2.1 ~2.1 ~2.1 ~2.1 ~2.1",      ".....",
              "8 ~8 ~8 ~8 ~8",                "9 ~9 ~9 ~9 ~9",
              "33333"};
    for (std::size_t i = 0; i < c.epochs.size(); ++i)
      c.epochs[i].altitude = static_cast<std::int32_t>(10 * (i + 1));
    cases.push_back(c);
  }
  {
    LogCase c{"a gap in time breaks every line and is shaded",
              every(0, 100, 10, 10),
              "10..10 ~10 . . 20..20",
              "6..6 ~6 . . 6..6",
              "2.1..2.1 ~2.1 . . 2.1..2.1",
              "..##.",
              "8..8 ~8 . . 8..8",
              "9..9 ~9 . . 9..9",
              "33..3"};
    for (const TestEpoch& e : every(400, 500, 10, 20)) c.epochs.push_back(e);
    cases.push_back(c);
  }
  {
    LogCase c{"a loss of fix breaks the fix's lines, not the satellites'",
              every(0, 120, 30, 10),
              "10 ~10 . 10 ~10",
              "6 ~6 ~0 ~6 ~6",
              "2.1 ~2.1 . 2.1 ~2.1",
              ".....",
              "8 ~8 ~2 ~8 ~8",
              "9 ~9 ~3 ~9 ~9",
              "33ND2"};
    c.epochs[2].sats = 0;  // no satellite in the fix: no fix
    c.epochs[2].tracked = 2;
    c.epochs[2].above_mask = 3;
    c.epochs[3].fix_flags = 0x04;  // dead reckoning is a fix
    c.epochs[4].fix_flags = 0x10;  // and so is 2D
    cases.push_back(c);
  }
  {
    LogCase c{"many epochs in a column keep their extremes",
              every(0, 599, 1, 0),
              "0..1[0,60] ~0..1[0,60] ~0..1[0,60] ~0..1[0,60] ~0..1[0,60]",
              "6..6 ~6..6 ~6..6 ~6..6 ~6..6",
              "2.1..2.1 ~2.1..2.1 ~2.1..2.1 ~2.1..2.1 ~2.1..2.1",
              ".....",
              "8..8 ~8..8 ~8..8 ~8..8 ~8..8",
              "9..9 ~9..9 ~9..9 ~9..9 ~9..9",
              "33333"};
    for (TestEpoch& e : c.epochs)
      e.altitude = static_cast<std::int32_t>(60 - std::abs(e.second % 120 - 60));
    cases.push_back(c);
  }
  {
    LogCase c{"an epoch without a UTC time is counted but not drawn",
              every(0, 120, 30, 10),
              "10 ~10 . ~10 ~10",
              "6 ~6 . ~6 ~6",
              "2.1 ~2.1 . ~2.1 ~2.1",
              ".....",
              "8 ~8 . ~8 ~8",
              "9 ~9 . ~9 ~9",
              "33333"};  // the kind before holds over the column without an epoch
    c.epochs[2].time_kind = 0;
    c.epochs[2].altitude = 999;
    cases.push_back(c);
  }
  for (LogCase& c : cases) {
    for (TestEpoch& e : c.epochs) {
      e.tracked = e.tracked.value_or(8);
      e.above_mask = e.above_mask.value_or(9);
    }
  }
  return cases;
}

std::string fix_text(const FixStrip& strip) {
  std::string out;
  for (std::size_t c = 0; c < strip.columns(); ++c) {
    std::string kinds;
    for (const auto& [kind, letter] :
         {std::pair{FixKind::fix_3d, '3'}, std::pair{FixKind::fix_2d, '2'},
          std::pair{FixKind::dead_reckoning, 'D'}, std::pair{FixKind::none, 'N'}}) {
      if ((strip.kinds(c) & fix_kind_bit(kind)) != 0) kinds += letter;
    }
    out += kinds.empty() ? "." : kinds;
  }
  return out;
}

TEST(ReadPlotData, SmallLogsReduceToTheirSeries) {
  for (const LogCase& c : log_cases()) {
    SCOPED_TRACE(c.legend);
    const PlotData d = read(test::log_of(c.epochs));
    EXPECT_FALSE(d.read_failed);
    EXPECT_EQ(describe(d.altitude), c.altitude);
    EXPECT_EQ(describe(d.sats), c.sats);
    EXPECT_EQ(describe(d.pdop), c.pdop);
    EXPECT_EQ(describe(d.tracked), c.tracked);
    EXPECT_EQ(describe(d.above_mask), c.above_mask);
    EXPECT_EQ(fix_text(d.fix_kinds), c.fix_kinds);
    std::string gaps;
    for (bool g : d.gap_columns) gaps += g ? '#' : '.';
    EXPECT_EQ(gaps, c.gap_columns);
  }
}

TEST(ReadPlotData, SpeedAndCourseFromEvery81InAnyUnitAndFormat) {
  struct Velocity {
    const char* legend;
    std::uint8_t format;  // 81 byte 5: units, the north/east/down bit, the not-valid bit
    std::uint16_t a, b;
    std::uint8_t mode = 4;
  };
  const std::vector<Velocity> velocities = {
      {"36.0 km/h at 300 degrees", 0x00, 360, 30000},
      {"10.0 m/s at 350 degrees", 0x03, 100, 35000},
      {"10.0 knots at 10 degrees: the course crosses north", 0x02, 100, 1000},
      {"north 3.0, east 4.0 m/s without a fix", 0x13, 30, 40, 7},
      {"not to be shown", 0x80, 360, 9000},
      {"20.0 mph due north", 0x01, 200, 0},
  };
  std::vector<TestEpoch> epochs;
  for (std::size_t i = 0; i < velocities.size(); ++i) {
    TestEpoch e;
    e.second = static_cast<std::int64_t>(i) * 10;
    e.format = velocities[i].format;
    e.vel_a = velocities[i].a;
    e.vel_b = velocities[i].b;
    e.mode = velocities[i].mode;
    epochs.push_back(e);
  }
  const PlotData d = read(test::log_of(epochs), {}, 6);
  EXPECT_EQ(describe(d.speed), "36 ~36 ~18.52 ~18 . 32.1869");
  EXPECT_EQ(describe(d.course), "300 ~350 10 ~53.1301 . 0");
  EXPECT_FALSE(d.course_magnetic);
  epochs[0].setup_flags = 0x01;  // the setup record says headings are magnetic
  EXPECT_TRUE(read(test::log_of(epochs), {}, 6).course_magnetic);
}

// The signal strips hold a channel's colour between sparse epochs of the same PRN, never across
// a gap in time.
TEST(ReadPlotData, SignalStripsBreakAtAGap) {
  const auto with_prn7 = [](std::vector<TestEpoch> epochs) {
    for (TestEpoch& e : epochs) e.channels = {test::TestChannel{0x83, 7, 50, 40, 10}};
    return epochs;
  };
  const auto strip = [](const PlotData& d) {
    std::string out;
    for (std::size_t c = 0; c < d.signal.columns(); ++c)
      out += d.signal.cell(0, c).count == 0 ? '.' : static_cast<char>('0' + d.signal.cell(0, c).prn);
    return out;
  };
  // Every 100 s over 10 columns of 90 s: no gap, the colour held where a column has no epoch.
  const PlotData sparse = read(test::log_of(with_prn7(every(0, 900, 100, 10))), {}, 10);
  EXPECT_EQ(sparse.summary.gap_count, 0u);
  EXPECT_EQ(strip(sparse), "7777777777");
  // Every 10 s, then nothing for six minutes: the columns of the gap stay empty.
  std::vector<TestEpoch> epochs = every(0, 100, 10, 10);
  for (const TestEpoch& e : every(460, 500, 10, 10)) epochs.push_back(e);
  const PlotData gap = read(test::log_of(with_prn7(epochs)), {}, 10);
  EXPECT_EQ(gap.summary.gap_count, 1u);
  EXPECT_EQ(strip(gap), "777......7");
}

TEST(ReadPlotData, TheSummaryCountsTimesAndGaps) {
  std::vector<TestEpoch> epochs = every(0, 100, 10, 10);
  for (const TestEpoch& e : every(400, 500, 10, 10)) epochs.push_back(e);
  for (const TestEpoch& e : every(540, 570, 10, 10)) epochs.push_back(e);  // 40 s: a gap too
  epochs[3].fix_flags = 0x01;  // more than 5 s old: no fix
  epochs[4].time_kind = 0;
  const PlotData d = read(test::log_of(epochs));
  const LogSummary& s = d.summary;
  EXPECT_EQ(s.walk.epochs, 26u);
  EXPECT_EQ(s.walk.without_utc, 1u);
  EXPECT_EQ(s.selected, 25u);
  EXPECT_EQ(s.with_fix, 24u);
  EXPECT_EQ(*s.first, kMarch1);
  EXPECT_EQ(*s.last, kMarch1 + 570);
  EXPECT_EQ(s.gap_count, 2u);
  ASSERT_EQ(s.longest_gaps.size(), 2u);  // in time order
  EXPECT_EQ(s.longest_gaps[0].from, kMarch1 + 100);
  EXPECT_EQ(s.longest_gaps[0].to, kMarch1 + 400);
  EXPECT_EQ(s.longest_gaps[1].seconds(), 40);

  const PageText text{"gaps.log", "rawplot", {}};
  const HeaderLines lines = header_lines(d, text);
  EXPECT_EQ(lines.title, "gaps.log");
  EXPECT_EQ(lines.epochs,
            "UTC 2026-03-01 00:00:00  to  2026-03-01 00:09:30   (9 min 30 s)      25 epochs, 24 "
            "with a fix (96.0 %), 1 more without a UTC time, not drawn");
  EXPECT_EQ(lines.gaps,
            "Gaps in time: 2: 00:01:40 to 00:06:40 (5 min);  00:08:20 to 00:09:00 (40 s)");
}

TEST(ReadPlotData, ManyGapsShowTheLongestInTimeOrder) {
  std::vector<TestEpoch> epochs;
  std::int64_t t = 0;
  // Seven blocks have six gaps between them; the step added after the last block has no block to
  // follow it. Multiplying by 3 modulo 7 shuffles the lengths, so the order by length differs from
  // the order in time.
  for (int g = 0; g < 7; ++g) {
    for (const TestEpoch& e : every(t, t + 40, 1, 10)) epochs.push_back(e);
    t += 40 + 60 + 10 * ((g * 3) % 7);  // gaps of 60, 90, 120, 80, 110, 70 s
  }
  const PlotData d = read(test::log_of(epochs));
  EXPECT_EQ(d.summary.gap_count, 6u);
  ASSERT_EQ(d.summary.longest_gaps.size(), LogSummary::kShownGaps);
  for (std::size_t i = 1; i < d.summary.longest_gaps.size(); ++i)
    EXPECT_LT(d.summary.longest_gaps[i - 1].from, d.summary.longest_gaps[i].from);
  // The gaps of 60 and 70 s are the ones that must be dropped. The bound holds as long as
  // kShownGaps is at most four, for 80, 90, 110 and 120 s.
  for (const GapSpan& g : d.summary.longest_gaps) EXPECT_GE(g.seconds(), 80);  // of 60 .. 120 s
  EXPECT_NE(header_lines(d, {"x", "", {}}).gaps.find("Gaps in time: 6, the longest: "),
            std::string::npos);
}

TEST(ReadPlotData, APartOfTheLog) {
  const Bytes log = test::log_of(every(0, 599, 1, 10));
  TimeSelection part;
  part.from = kMarch1 + 100;
  part.to = kMarch1 + 199;
  const PlotData d = read(log, part);
  EXPECT_EQ(d.summary.walk.epochs, 600u);
  EXPECT_EQ(d.summary.selected, 100u);
  EXPECT_EQ(*d.summary.first, kMarch1 + 100);
  EXPECT_EQ(*d.summary.last, kMarch1 + 199);
  EXPECT_EQ(d.axis.start(), kMarch1 + 100);
  EXPECT_EQ(d.axis.end(), kMarch1 + 199);

  // The axis spans what was asked, also where the log holds less of it; an end not asked for is
  // the data's.
  const Bytes sparse = test::log_of(every(100, 200, 10, 10));
  struct Span {
    std::optional<std::int64_t> from, to;
    std::int64_t start, end;
  };
  for (const Span& span : {Span{50, 250, 50, 250}, Span{150, std::nullopt, 150, 200},
                           Span{std::nullopt, 170, 100, 170}, Span{130, 130, 100, 160}}) {
    TimeSelection asked;
    if (span.from) asked.from = kMarch1 + *span.from;
    if (span.to) asked.to = kMarch1 + *span.to;
    const PlotData p = read(sparse, asked, 20);
    SCOPED_TRACE(std::to_string(span.start) + " .. " + std::to_string(span.end));
    EXPECT_EQ(p.axis.start(), kMarch1 + span.start);
    EXPECT_EQ(p.axis.end(), kMarch1 + span.end);
    EXPECT_EQ(p.summary.first, span.from.value_or(100) <= 100 ? kMarch1 + 100
                                                               : kMarch1 + *span.from);
  }

  part.from = kMarch1 + 5000;
  part.to.reset();
  const PlotData none = read(log, part);
  EXPECT_EQ(none.summary.selected, 0u);
  EXPECT_EQ(header_lines(none, {"x", "", part}).epochs,
            "No epochs in the part asked for.  (600 epochs in the log)");
  EXPECT_EQ(header_lines(read({}), {"x", "", {}}).epochs, "No epochs in this log.");
}

TEST(ReadPlotData, ALogThatCannotBeReadAgainSaysSo) {
  // A pipe cannot be read from its start a second time.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The whole log is written before anything reads the pipe, so it must fit in the pipe's buffer
  // or write() would block. Ten epochs keep it short.
  const Bytes log = test::log_of(every(0, 9, 1, 10));
  ASSERT_EQ(::write(ends[1], log.data(), log.size()), static_cast<ssize_t>(log.size()));
  ::close(ends[1]);
  // The stream takes over the descriptor, so FileCloser closes the read end too. With the write
  // end already closed, the reader meets an end of file instead of waiting.
  std::unique_ptr<std::FILE, FileCloser> pipe(::fdopen(ends[0], "rb"));
  DataShape shape;
  const PlotData d = read_plot_data(pipe.get(), {}, shape);
  EXPECT_TRUE(d.read_failed);
  EXPECT_EQ(header_lines(d, {"x", "", {}}).epochs, "The log could not be read.");
}

TEST(ReadPlotData, PositionsInEveryFormatMeetAtTheSameMean) {
  const double lat = 37.752, lon = -122.5;
  const EcefPosition ecef = geodetic_to_ecef(lat, lon, 10);
  const UtmPosition utm = utm_from_geodetic(lat, lon);
  struct Case {
    const char* legend;
    TestEpoch epoch;
  };
  // Left at its defaults, which must therefore describe the same place and altitude as the other
  // two.
  TestEpoch lat_lon;
  TestEpoch as_ecef;
  as_ecef.format = 0x40;
  as_ecef.a = static_cast<std::int32_t>(std::lround(ecef.x));
  as_ecef.b = static_cast<std::int32_t>(std::lround(ecef.y));
  as_ecef.c = static_cast<std::int32_t>(std::lround(ecef.z));
  TestEpoch as_utm;
  as_utm.format = 0x60;
  as_utm.a = utm.northing;
  as_utm.b = utm.easting;
  // Longitude -122.5 is in zone 10, so the word is 0x0A0A00: altitude in the upper half, zone in
  // the second byte, and a low byte of 0.
  as_utm.c = 10 << 16 | utm.zone << 8;  // altitude 10, the zone, north
  for (const Case& c :
       {Case{"latitude/longitude", lat_lon}, Case{"ECEF", as_ecef}, Case{"UTM", as_utm}}) {
    SCOPED_TRACE(c.legend);
    std::vector<TestEpoch> epochs;
    for (int i = 0; i < 3; ++i) {
      TestEpoch e = c.epoch;
      e.second = i;
      epochs.push_back(e);
    }
    const PlotData d = read(test::log_of(epochs));
    ASSERT_EQ(d.summary.mean_fixed.count(), 3u);
    const GeodeticPosition mean = ecef_to_geodetic(d.summary.mean_fixed.mean());
    // 2e-5 degrees is about 2 m. Rounding each ECEF axis to a whole metre moves the point by less
    // than 0.9 m.
    EXPECT_NEAR(mean.latitude_deg, lat, 2e-5);  // whole metres on the wire
    EXPECT_NEAR(mean.longitude_deg, lon, 2e-5);
    ASSERT_TRUE(d.first_point);
    // The three epochs are identical, so their mean is the point itself and its offset from the
    // mean vanishes, whatever the rounding did.
    EXPECT_NEAR(d.first_point->east, 0, 1e-6);
    EXPECT_NEAR(d.first_point->north, 0, 1e-6);
    ASSERT_FALSE(d.altitude.empty());
    EXPECT_NEAR(d.altitude.low(), 10, 1.5);  // ECEF: from whole metres
  }
}

TEST(ReadPlotData, PositionsWithoutAFixAreMarkedButSetNeitherMeanNorExtent) {
  std::vector<TestEpoch> epochs = every(0, 9, 1, 10);
  for (std::size_t i = 0; i < epochs.size(); ++i)
    epochs[i].longitude = -122.5 + 0.0001 * static_cast<double>(i);
  epochs[0].fix_flags = 0x02;  // an old fix, still reporting a place: 0/0
  epochs[0].latitude = epochs[0].longitude = 0;
  const PlotData d = read(test::log_of(epochs));
  EXPECT_EQ(d.summary.mean_fixed.count(), 9u);
  EXPECT_EQ(d.summary.mean_any.count(), 10u);
  EXPECT_LT(d.extent.max_east - d.extent.min_east, 100);  // 0/0 is 13 000 km away: left out
}

// Runs a shell command and returns its standard output, or an empty string if it cannot be
// started. Reading to the end and pclose() make it wait for the command, so files it writes are
// complete on return.
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The time of week of every epoch, as the converter writes it in its PVT table.
std::vector<std::string> converter_tows(const fs::path& log) {
  EXPECT_EQ(std::system(("'" RAWCONV_BINARY "' '" + log.string() + "' >/dev/null 2>&1").c_str()),
            0);
  // The table is looked for beside the log, under the same name with the extension .PVT.
  std::ifstream pvt(fs::path(log).replace_extension(".PVT"));
  std::vector<std::string> tows;
  std::string line;
  while (std::getline(pvt, line)) tows.push_back(line.substr(0, 8));
  return tows;
}

std::vector<std::string> plotted_tows(const fs::path& log) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(log.c_str(), "rb"));
  std::vector<std::string> tows;
  const WalkResult r = walk_log(f.get(), {}, [&](const PlotEpoch& e) {
    char text[16];
    // From milliseconds to seconds, padded to the eight characters converter_tows() cuts from each
    // line: 345600000 gives "345600.0". The two lists are compared as text, so width and decimals
    // must match.
    std::snprintf(text, sizeof text, "%8.1f", e.epoch.tow * 0.001);
    tows.push_back(text);
  });
  // The callback sees only epochs with a UTC time; the others appear in the count alone.
  EXPECT_EQ(r.epochs, tows.size() + r.without_utc);
  return tows;
}

TEST(ReadPlotData, DamagedLogsGiveTheConvertersEpochs) {
  const fs::path dir =
      fs::temp_directory_path() / ("rawplot_damaged_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The simulator's faults: bit errors, stray bytes and frames cut short.
  const fs::path simulated = dir / "faults.log";
  // The fixed seed is there to repeat the same damage on every run.
  run("'" RXSIM_BINARY "' --write-log '" + simulated.string() +
      "' --epochs 900 --corrupt 0.0004 --garbage 0.05 --drop 0.03 --seed 7 2>&1");
  // By hand: a frame cut off in the middle, one with a wrong checksum, garbage with false starts,
  // an 83 without its 82, and a log that ends inside a frame.
  Bytes hand;
  for (const TestEpoch& e : every(0, 19, 1, 10)) {
    Bytes f = test::epoch_frames(e);
    if (e.second == 3) f.resize(f.size() - 30);
    if (e.second == 6) f[f.size() - 10] ^= 0x40;
    if (e.second == 9) f.insert(f.begin(), {'$', 'x', '$', '$', 0x00, 0x07, '$'});
    // The offsets follow the layout epoch_frames() writes: the 16 bytes after the first 24 + 50
    // are taken out, and the rest closes up behind them.
    if (e.second == 12) f.erase(f.begin() + 24 + 50, f.begin() + 24 + 50 + 16);  // its 82
    hand.insert(hand.end(), f.begin(), f.end());
  }
  hand.resize(hand.size() - 5);
  const fs::path by_hand = dir / "hand.log";
  test::write_file(by_hand, hand);

  for (const fs::path& log : {simulated, by_hand}) {
    SCOPED_TRACE(log.filename().string());
    const std::vector<std::string> converted = converter_tows(log);
    // Two empty lists would compare equal, so a minimum is required first. The log made by hand
    // has 20 epochs, 15 of them untouched.
    EXPECT_GT(converted.size(), 10u);
    EXPECT_EQ(plotted_tows(log), converted);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qx::rawplot
