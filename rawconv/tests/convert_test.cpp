// Conversion of small logs built from frames to their exact report and PVT lines.
#include "convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "epoch.h"
#include "log_builder.h"
#include "progress.h"
#include "rawconv_app.h"
#include "test_files.h"

namespace qx::rawconv {
namespace {

using test::Bytes;
using test::Channel;
using test::Fix;
using test::fix_frame;
using test::join;
using test::make_frame;
using test::read_file;
using test::time_frame;
using test::track_frame;

namespace fs = std::filesystem;

// Splits at CR LF and drops the line ends. A last piece without one is kept with a marker, so a
// line that lost its CR LF fails the comparison: "a\r\nb" gives "a" and "b<no CR LF>". Empty text
// gives no lines at all.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // Steps over both characters of CR LF. Text that ends in CR LF then leaves start at
    // text.size(), so the loop stops without adding an empty last line.
    start = end + 2;
  }
  return lines;
}

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::fresh_test_dir("rawconv_convert"); }
  // remove_all deletes a symbolic link itself and does not follow it, so the link to /dev/full
  // made by one of the tests goes away without touching the device.
  void TearDown() override { fs::remove_all(dir_); }

  // The two output files as lines without their CR LF, with the report split after its three
  // header lines. The PVT file has no header, so pvt holds the whole of it.
  struct Converted {
    std::vector<std::string> header;
    std::vector<std::string> report;  // lines after the header
    std::vector<std::string> pvt;
    ConvertResult result;
  };

  // Runs one conversion from a temporary file into T.OUT and T.PVT and reads both back. The checks
  // here are EXPECT, because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  Converted convert(const Bytes& log) {
    std::FILE* input = std::tmpfile();
    EXPECT_NE(input, nullptr);
    // An empty vector may return a null data(), which fwrite must not be given.
    if (!log.empty()) std::fwrite(log.data(), 1, log.size(), input);
    // Besides going back to the first byte, this is the positioning call that C requires between
    // writing to a stream and reading from it.
    std::rewind(input);
    OutputFile report;
    OutputFile pvt;
    EXPECT_TRUE(report.open((dir_ / "T.OUT").string()));
    EXPECT_TRUE(pvt.open((dir_ / "T.PVT").string()));
    Converted c;
    c.result = convert_log(input, report, pvt);
    std::fclose(input);
    // Both outputs must be closed before they are read back, since lines may still sit in their
    // buffers until then.
    EXPECT_TRUE(report.close());
    EXPECT_TRUE(pvt.close());
    std::vector<std::string> lines = split_lines(read_file(dir_ / "T.OUT"));
    // The min keeps the end iterator inside the vector when the report has fewer than three lines;
    // the header size check of the caller then fails instead of the copy running past the end.
    c.header.assign(lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size()));
    if (lines.size() > 3) c.report.assign(lines.begin() + 3, lines.end());
    c.pvt = split_lines(read_file(dir_ / "T.PVT"));
    return c;
  }

  fs::path dir_;
};

// A fix at 52.3456789 N 13.4567890 E, 123 m, 123.4 km/h heading 270.00, PDOP 1.5 HDOP 1.2
// VDOP 0.9, error 25 m, four satellites; 12:34:56; two busy channels and a state-0 channel.
Fix base_fix() {
  Fix f;
  // Position is in units of 1e-7 degree and printed with five rounded decimals: 523456789 becomes
  // 52.34568 and 134567890 becomes 13.45679.
  f.a = 523456789;
  f.b = 134567890;
  f.c = 123;
  // Speed is in tenths of km/h and heading in hundredths of a degree, so 1234 and 27000 print as
  // 123.4 and 270.0.
  f.va = 1234;
  f.vb = 27000;
  // DOPs are in hundredths and printed as rounded whole numbers: 150, 120 and 90 become 02, 01 and
  // 01 in the report line.
  f.pdop = 150;
  f.hdop = 120;
  f.vdop = 90;
  f.err = 25;
  f.sats = 4;
  f.prns = {5, 12, 17, 30};
  return f;
}
// The report gives the time as seconds of the day: 12 * 3600 + 34 * 60 + 56 = 45296, the first
// field of kBaseLine.
const Bytes kTime = time_frame(12, 34, 56);
// The 6 appears as the fourth status field of the line. Each channel is state, PRN and SNR, with
// the SNR divided by 3: 100 gives 33 and 45 gives 15. The channel with state 0 prints as 00/00/00
// in spite of its PRN 9 and SNR 200.
const Bytes kTrack = track_frame(6, {{0x0A, 17, 100}, {0x08, 5, 45}, {0, 9, 200}});

// Pads the three channels of kTrack to the ten that a report line shows. These strings are built
// from one another, so their order matters: constants in one source file are initialised from top
// to bottom.
const std::string kIdle7 = " 00/00/00 00/00/00 00/00/00 00/00/00 00/00/00 00/00/00 00/00/00";
const std::string kChannels = " 0a/17/33 08/05/15 00/00/00" + kIdle7;
const std::string kBasePvt = "302400.0  52.34568   13.45679   123    123.4 270.0";
// The fields add up to the 181 characters that the full disk test relies on: 6 for the time and
// its space, 50 for the PVT part, 90 for ten channels, 22 for status and PRNs, 13 for DOPs and
// error.
const std::string kBaseLine =
    "45296 " + kBasePvt + kChannels + " 1/0/04/06/05/12/17/30 02/01/01/025";

// Each call starts from a new base_fix(), so a change made for one frame does not carry over to
// the next. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
Bytes fix_with(void (*change)(Fix&)) {
  Fix f = base_fix();
  change(f);
  return fix_frame(f);
}

// An 83 closes an epoch: it gives a line if both an 81 and an 82 came since the previous 83, in
// either order, and otherwise discards what was collected. Each case states the lines expected in
// both files.
TEST_F(ConvertTest, EpochsAndTheirLines) {
  const Bytes base = fix_frame(base_fix());
  Bytes bad_time = kTime;
  // Flips one bit inside the finished frame and leaves the rest as built, so the frame no longer
  // agrees with itself and the cases below expect it to be skipped.
  bad_time[9] ^= 0x40;
  Bytes cut_track = kTrack;
  // Used as the last piece of a log, so that the file ends inside the frame. The epoch it would
  // have closed must not be written.
  cut_track.resize(60);
  // Frames of the three types whose length is another output message's (so the frame walk
  // yields them): skipped, not decoded. A type 81 with L = 70, a type 82 with L = 46, a type 83
  // with L = 12 (whose channels would lie beyond its end), and a sound type 84.
  const Bytes long_fix = make_frame(0x81, Bytes(67, 0x7F));
  const Bytes long_time = make_frame(0x82, Bytes(41, 0x30));
  const Bytes short_track = make_frame(0x83, Bytes(9, 0));
  const Bytes other = make_frame(0x84, Bytes(17, 0x83));

  // The report lines also fix the expected epoch count, so an epoch that is counted but not
  // written, or the reverse, fails the case.
  struct Case {
    const char* legend;
    Bytes log;
    std::vector<std::string> report;
    std::vector<std::string> pvt;
  };
  const std::vector<Case> cases = {
      {"81 82 83 gives one line", join({base, kTime, kTrack}), {kBaseLine}, {kBasePvt}},
      {"82 81 83 in either order", join({kTime, base, kTrack}), {kBaseLine}, {kBasePvt}},
      {"81 83 82 83 gives none", join({base, kTrack, kTime, kTrack}), {}, {}},
      {"a lone 82 is dropped by the 83", join({kTime, kTrack, base, kTrack}), {}, {}},
      {"81 82 81 83 takes the second fix",
       join({fix_with([](Fix& f) { f.a = 1; }), kTime, fix_with([](Fix& f) {
               // Time of week is in milliseconds and printed in seconds with one decimal, so this
               // gives 302401.0. Nothing of the first fix, with its latitude of 1, may remain in
               // the line.
               f.tow = 302401000;
               f.a = -275852240;
             }),
             kTrack}),
       {"45296 302401.0 -27.58522   13.45679   123    123.4 270.0" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302401.0 -27.58522   13.45679   123    123.4 270.0"}},
      {"equal tows give new fix 0; a tow of 0 after another is new",
       join({base, kTime, kTrack, base, kTime, kTrack, fix_with([](Fix& f) { f.tow = 0; }), kTime,
             kTrack}),
       {kBaseLine, "45296 " + kBasePvt + kChannels + " 0/0/04/06/05/12/17/30 02/01/01/025",
        "45296      0.0  52.34568   13.45679   123    123.4 270.0" + kChannels +
            " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {kBasePvt, kBasePvt, "     0.0  52.34568   13.45679   123    123.4 270.0"}},
      {"a first tow of 0 equals the previous tow's start value: new fix 0",
       join({fix_with([](Fix& f) { f.tow = 0; }), kTime, kTrack}),
       {"45296      0.0  52.34568   13.45679   123    123.4 270.0" + kChannels +
        " 0/0/04/06/05/12/17/30 02/01/01/025"},
       {"     0.0  52.34568   13.45679   123    123.4 270.0"}},
      {"DOPs round half up and cap at 99, the error caps at 999",
       join({fix_with([](Fix& f) {
               // Rounding half up, (995 + 50) / 100 is 10, (9949 + 50) / 100 is 99 and (50 + 50) /
               // 100 is 1. An error of 999 is the largest that prints unchanged.
               f.pdop = 995;
               f.hdop = 9949;
               f.vdop = 50;
               f.err = 999;
             }),
             kTime, kTrack, fix_with([](Fix& f) {
               // A later time of week keeps the new fix field at 1; with the same one as before,
               // the second line would begin that group with 0.
               f.tow += 1000;
               // Rounds to 100, the first value over the cap, and prints as 99, as does 65535
               // below, which rounds to 655.
               f.pdop = 9950;
               f.hdop = 65535;
               f.vdop = 0;
               f.err = 1000;
             }),
             kTime, kTrack}),
       {"45296 " + kBasePvt + kChannels + " 1/0/04/06/05/12/17/30 10/99/01/999",
        "45296 302401.0  52.34568   13.45679   123    123.4 270.0" + kChannels +
            " 1/0/04/06/05/12/17/30 99/99/00/999"},
       {kBasePvt, "302401.0  52.34568   13.45679   123    123.4 270.0"}},
      {"north/east/down divides by 10 towards zero",
       join({fix_with([](Fix& f) {
               // The values -15, 99 and -9 print as -1, 9 and 0. Rounding down instead would give
               // -2 and -1 for the negative ones.
               f.format = 0x13;
               f.va = -15;
               f.vb = 99;
               f.vc = -9;
             }),
             kTime, kTrack}),
       {"45296 302400.0  52.34568   13.45679   123   -1    9    0" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302400.0  52.34568   13.45679   123   -1    9    0"}},
      {"speed is signed, heading unsigned",
       join({fix_with([](Fix& f) {
               f.va = -5;
               // The heading is read as an unsigned 16-bit value: -1 is 65535, or 655.35 degrees,
               // printed as 655.4. The speed of -5 keeps its sign and prints as -0.5.
               f.vb = -1;
             }),
             kTime, kTrack}),
       {"45296 302400.0  52.34568   13.45679   123     -0.5 655.4" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302400.0  52.34568   13.45679   123     -0.5 655.4"}},
      {"position format 0x20 (feet) is written as 0x00",
       join({fix_with([](Fix& f) {
               f.format = 0x20;
               // The altitude is printed as it comes, -40, with no conversion between feet and
               // metres.
               f.c = -40;
             }),
             kTime, kTrack}),
       {"45296 302400.0  52.34568   13.45679   -40    123.4 270.0" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302400.0  52.34568   13.45679   -40    123.4 270.0"}},
      {"position format 0x40 (ECEF) in metres",
       join({fix_with([](Fix& f) {
               // In this format the three values are whole metres and are printed unscaled in
               // wider columns, not divided as degrees are.
               f.format = 0x40;
               f.a = 3933652;
               f.b = -1234567;
               f.c = 4999999;
             }),
             kTime, kTrack}),
       {"45296 302400.0  3933652 -1234567  4999999    123.4 270.0" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302400.0  3933652 -1234567  4999999    123.4 270.0"}},
      {"position format 0x60 (UTM) with a negative 16-bit altitude",
       join({fix_with([](Fix& f) {
               // Position format 0x60 together with bit 0x10, which the north/east/down case above
               // also has set, so the velocity prints as three whole numbers: 1234, 27000 and 25
               // become 123, 2700 and 2.
               f.format = 0x70;
               f.a = 5800000;
               f.b = 500000;
               // The altitude is the signed upper half: 0xFFDD is 65501, and 65501 - 65536 = -35.
               // The lower half does not show in the line.
               f.c = static_cast<std::int32_t>(0xFFDD2101);
               f.vc = 25;
             }),
             kTime, kTrack}),
       {"45296 302400.0  5800000   500000      -35  123 2700    2" + kChannels +
        " 1/0/04/06/05/12/17/30 02/01/01/025"},
       {"302400.0  5800000   500000      -35  123 2700    2"}},
      {"dead reckoning, more than ten fix satellites show ten PRNs",
       join({fix_with([](Fix& f) {
               f.flags = 0x04;
               // The count is printed as given, 12, although the line lists ten PRNs.
               f.sats = 12;
               f.prns = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
             }),
             kTime, kTrack}),
       {"45296 " + kBasePvt + kChannels + " 1/1/12/06/01/02/03/04/05/06/07/08/09/10 02/01/01/025"},
       {kBasePvt}},
      {"garbage and bad frames are skipped",
       join({Bytes{'x', '$', '$', 0, 1}, base, Bytes{'$', 'A'}, bad_time, kTime, Bytes(30, '$'),
             kTrack, bad_time, kTrack}),
       {kBaseLine},
       {kBasePvt}},
      {"a bad 82 leaves the epoch incomplete", join({base, bad_time, kTrack}), {}, {}},
      {"81, 82 and 83 of other lengths are skipped",
       join({base, kTime, long_fix, long_time, short_track, other, kTrack}),
       {kBaseLine},
       {kBasePvt}},
      {"a frame cut by the end of the file",
       join({base, kTime, kTrack, base, kTime, cut_track}),
       {kBaseLine},
       {kBasePvt}},
      {"an empty log gives the header only", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Converted out = convert(c.log);
    EXPECT_EQ(out.header.size(), 3u);
    EXPECT_EQ(out.report, c.report);
    EXPECT_EQ(out.pvt, c.pvt);
    EXPECT_EQ(out.result.epochs, c.report.size());
    // Skipped garbage, damaged frames and a frame cut at the end count as read too, so the total
    // equals the size of the log.
    EXPECT_EQ(out.result.bytes_read, c.log.size());
    EXPECT_FALSE(out.result.read_failed);
    EXPECT_FALSE(out.result.write_failed);
  }
}

TEST_F(ConvertTest, HeaderLines) {
  const Converted out = convert({});
  ASSERT_EQ(out.header.size(), 3u);
  EXPECT_EQ(out.header[0], " REP     POS");
  const std::string& words = out.header[1];
  const std::vector<std::pair<std::string, std::size_t>> positions = {{"tod", 1},
                                                                      {"tow", 9},
                                                                      {"POS", 27},
                                                                      {"VEL", 49},
                                                                      {"10", 84},
                                                                      {"channels", 87},
                                                                      {"of", 96},
                                                                      {"status/prn/(snr/3)", 99},
                                                                      {"f/d/fs/ns", 147},
                                                                      {"fix-sats", 157},
                                                                      {"pdop/hdop/vdop/err", 166}};
  // Starts from 184 blanks, the last word being 18 characters at column 166. Each replace swaps as
  // many characters as it puts in, so the later columns do not shift and a misplaced word shows up
  // in the comparison.
  std::string rebuilt(166 + 18, ' ');
  for (const auto& [word, at] : positions) rebuilt.replace(at, word.size(), word);
  EXPECT_EQ(words, rebuilt);
  EXPECT_EQ(out.header[2], std::string(184, '-'));
}

TEST_F(ConvertTest, AFullDiskStopsTheConversion) {
  // /dev/full is reached only through a link in the scratch directory.
  struct stat st {};
  // lstat looks at the name itself, so a link in place of the device is turned down. Writes to the
  // real device fail with "no space left", which the test needs; on systems without it the test is
  // skipped.
  if (::lstat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != 1 ||
      minor(st.st_rdev) != 7) {
    GTEST_SKIP() << "/dev/full is not the character device 1,7";
  }
  fs::create_symlink("/dev/full", dir_ / "full");
  Bytes log;
  const Bytes epoch = join({fix_frame(base_fix()), kTime, kTrack});
  constexpr int kEpochs = 40000;  // 7.3 MB of report and 2 MB of PVT: both outgrow 1 MiB
  // The repeated epochs differ from the first only in the new fix digit, so each line has the same
  // length and the byte counts below can be computed.
  for (int i = 0; i < kEpochs; ++i) log.insert(log.end(), epoch.begin(), epoch.end());

  const std::size_t header = report_header().size();
  std::size_t report_line = 0, pvt_line = 0;
  {
    // Formats one epoch directly to measure its two lines. The asserts that follow tie the lengths
    // to the numbers used in the arithmetic, so a change of format fails there and not as a
    // puzzling epoch count.
    char report_text[kMaxLineLength], pvt_text[kMaxLineLength];
    EpochState state;
    for (const auto& f : {fix_frame(base_fix()), kTime, kTrack}) {
      if (apply_frame(state, f)) {
        const LineEnds ends = format_epoch(state, report_text, pvt_text);
        // The returned pointers stand just past the text, so each difference is the line length
        // with CR LF included.
        report_line = static_cast<std::size_t>(ends.report - report_text);
        pvt_line = static_cast<std::size_t>(ends.pvt - pvt_text);
      }
    }
  }
  ASSERT_EQ(report_line, 183u);  // 181 characters and CR LF
  ASSERT_EQ(pvt_line, 52u);
  // Three lines with CR LF: 14 + 186 + 186.
  ASSERT_EQ(header, 386u);
  // The conversion stops at the epoch whose line found the full file's 1 MiB buffer with less
  // than kMaxLineLength (512) bytes of room: its flush is the first write, and it fails. The
  // report's header and 5726 lines leave 1048576 - 386 - 5726 * 183 = 332 bytes: epoch 5727.
  // The PVT file's 20156 lines leave 1048576 - 20156 * 52 = 464 bytes: epoch 20157.
  struct Row {
    // The limits are exact: one line earlier the report buffer has 332 + 183 = 515 bytes free and
    // the PVT buffer 464 + 52 = 516, both still enough for 512.
    const char* full;
    std::uint64_t epochs;
  } rows[] = {
      {"T.OUT", 5727},
      {"T.PVT", 20157},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.full);
    std::FILE* input = std::tmpfile();
    ASSERT_NE(input, nullptr);
    std::fwrite(log.data(), 1, log.size(), input);
    std::rewind(input);
    const bool report_full = std::string(row.full) == "T.OUT";
    OutputFile report;
    OutputFile pvt;
    ASSERT_TRUE(report.open((dir_ / (report_full ? "full" : "T.OUT")).string()));
    ASSERT_TRUE(pvt.open((dir_ / (report_full ? "T.PVT" : "full")).string()));
    const ConvertResult result = convert_log(input, report, pvt);
    std::fclose(input);
    EXPECT_TRUE(result.write_failed);
    EXPECT_FALSE(result.read_failed);
    EXPECT_EQ(result.epochs, row.epochs);
    // The failed write must also show when the file is closed, while the other file closes
    // normally.
    EXPECT_EQ(report.close(), !report_full);
    EXPECT_EQ(pvt.close(), report_full);
    // The other file holds exactly the epochs converted before the stop.
    const std::string kept = read_file(dir_ / (report_full ? "T.PVT" : "T.OUT"));
    // The epoch that hit the failure is counted and its line is in the other file. With the report
    // full, the PVT file holds 5727 * 52 = 297804 bytes.
    EXPECT_EQ(kept.size(), report_full ? row.epochs * pvt_line : header + row.epochs * report_line);
    EXPECT_TRUE(fs::is_symlink(dir_ / "full"));
    // Clears the way for the next row. One of the two names does not exist, since that output went
    // through the link; remove then returns false and raises no error.
    fs::remove(dir_ / "T.OUT");
    fs::remove(dir_ / "T.PVT");
  }
}

TEST(ProgressLine, RewritesInPlaceAndWipesItselfAtTheEnd) {
  std::ostringstream err;
  {
    // The inner block destroys the object before the text is compared, so the expected string also
    // proves that destruction after finish() writes nothing more.
    ProgressLine progress(err, 200);
    // The percentage is cut to a whole number: 1 of 200 prints as 0% and 2 of 200 as 1%.
    progress.update(1, 0);
    progress.update(2, 0);  // still 1 %: nothing new
    progress.update(100, 1234);
    // More bytes than the total still print as 100%.
    progress.update(250, 9999);
    progress.finish();
    // After finish() has blanked the line, a further update must leave the output alone.
    progress.update(250, 9999);
  }
  EXPECT_EQ(err.str(),
            "\rrawconv: 0% converted, 0 epochs"
            "\rrawconv: 1% converted, 0 epochs"
            "\rrawconv: 50% converted, 1234 epochs"
            "\rrawconv: 100% converted, 9999 epochs"
            "\r                                    \r");
}

TEST_F(ConvertTest, TheProgramShowsProgressOnlyOnATerminalAndForLargeInputs) {
  Bytes log;
  const Bytes epoch = join({fix_frame(base_fix()), kTime, kTrack});
  for (int i = 0; i < 100; ++i) log.insert(log.end(), epoch.begin(), epoch.end());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(dir_ / "BIG.LOG", std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  // The name is given without its extension; the program finds BIG.LOG and names its outputs after
  // BIG.
  const std::vector<std::string> args = {(dir_ / "BIG").string()};
  struct Case {
    const char* legend;
    bool terminal;
    std::uint64_t threshold;
    bool shown;
  };
  // The log is larger than 1000 bytes and smaller than 1'000'000. The last row has threshold 0, so
  // there the missing terminal alone keeps the line away.
  for (const Case& c : {Case{"terminal, large input", true, 1000, true},
                        Case{"terminal, small input", true, 1'000'000, false},
                        Case{"not a terminal", false, 0, false}}) {
    SCOPED_TRACE(c.legend);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_rawconv(args, in, out, err, RunOptions{c.terminal, c.threshold}), 0);
    EXPECT_EQ(out.str(), "");
    if (c.shown) {
      EXPECT_NE(err.str().find("\rrawconv: 100% converted, 100 epochs"), std::string::npos)
          << err.str();
      // A carriage return at the very end means the cursor is back at the start of the line, ready
      // for the shell prompt.
      EXPECT_EQ(err.str().back(), '\r');
    } else {
      EXPECT_EQ(err.str(), "");
    }
    // The table is complete with or without progress, and each run replaces the file of the one
    // before: appending would give 200 lines in the second run.
    EXPECT_EQ(split_lines(read_file(dir_ / "BIG.PVT")).size(), 100u);
  }
}

}  // namespace
}  // namespace qx::rawconv
