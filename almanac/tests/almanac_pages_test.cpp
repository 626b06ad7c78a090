/*
 * Checks the way from a raw almanac frame to decoded pages, to screen and report texts, and to the
 * files kept by AlmanacPages. The decoding and text tests work in memory on frames from the
 * fixture, with a few pages made valid and the rest marked not valid. The AlmanacPages tests give
 * each object a scratch directory and look at the returned results, the page table, the last write
 * error and the bytes on disk together. Page indexes start at 0 and PRNs at 1, so index 4 is PRN
 * 5.
 */
#include "almanac_pages.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "almanac_fixture.h"

namespace qx {
namespace {

using test::almanac_frame;
using test::no_valid_pages;
using test::plausible_page;
using test::RawPage;

// Starts from a zeroed table on each call, so nothing from an earlier decode can show up in the
// result. The reload test calls decode_almanac_pages directly for that reason.
AlmanacPageTable decode(const std::vector<std::uint8_t>& bytes, int* count = nullptr) {
  AlmanacPageTable pages{};
  const int n = decode_almanac_pages(bytes, pages);
  if (count != nullptr) *count = n;
  return pages;
}

TEST(DecodeAlmanacPages, FieldScales) {
  auto raw = no_valid_pages();
  // A single valid page away from index 0 shows that the position in the frame sets the index.
  raw[4] = plausible_page();
  int count = 0;
  const AlmanacPage page = decode(almanac_frame(raw), &count)[4];
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(page.valid);
  // Exact comparison works here because the scales are powers of two: 150 * 4096 = 614400, and
  // 0x2000 / 2^21 = 0.00390625.
  EXPECT_EQ(page.toa, 614400.0);
  EXPECT_EQ(page.week, 1706);
  EXPECT_EQ(page.eccentricity, 0.00390625);
  EXPECT_EQ(page.semi_major_axis, 26560000.0);
  EXPECT_EQ(page.mean_anomaly, 0.5);
  // The divisor is 2^31, so the value is 58 / 128 = 0.453125.
  EXPECT_EQ(page.inclination, 0x3A000000 / 2147483648.0);
  EXPECT_EQ(page.right_ascension, -0.5);
  // The raw value is -512 and the scale 2^-36, giving -2^-27. The literal is rounded to eight
  // digits, hence the tolerance.
  EXPECT_NEAR(page.right_ascension_rate, -7.4505806e-09, 1e-16);
  EXPECT_EQ(page.arg_perigee, 0.25);
  // 0xFFF0 is -16 as a signed 16-bit number, divided by 2^20; af1 below is 2 / 2^38.
  EXPECT_EQ(page.af0, -16.0 / 1048576.0);
  EXPECT_EQ(page.af1, 2.0 / 274877906944.0);
}

// The page table reads inclination and week as signed: -2^31 / 2^31 = -1, and 0x8000 becomes
// -32768. The orbit loader reads the same fields as unsigned, so the two decoders must not be
// merged without keeping this difference.
TEST(DecodeAlmanacPages, SignedReadingsForDisplay) {
  auto raw = no_valid_pages();
  raw[0] = plausible_page();
  raw[0].inclination = 0x80000000u;  // one radian or more only when read unsigned
  raw[0].week = 0x8000;
  const AlmanacPage page = decode(almanac_frame(raw))[0];
  EXPECT_EQ(page.inclination, -1.0);
  EXPECT_EQ(page.week, -32768);
}

TEST(DecodeAlmanacPages, StatusByteAndShortFiles) {
  auto raw = no_valid_pages();
  // Four pages hold an orbit, but page 1 is then marked not valid, which leaves a count of three
  // for the whole frame.
  for (int k : {0, 1, 2, 31}) raw[static_cast<std::size_t>(k)] = plausible_page();
  raw[1].status = 1;  // a plausible orbit, but marked not valid
  const auto frame = almanac_frame(raw);
  struct Case {
    const char* legend;
    std::size_t size;
    int count;
    std::array<bool, 4> valid;  // pages 0, 1, 2, 31
  };
  // Pages end at byte 6 + 32 * 32 = 1030, so the decoder must accept a file that stops there. At
  // 1029 bytes page 31 lacks its last byte and is dropped whole. The third page cut gives 101
  // bytes, one short of the 102 that page 2 needs, so page 0 alone is left valid.
  const Case cases[] = {
      {"whole frame", frame.size(), 3, {true, false, true, true}},
      {"without checksum and line feed", 1030, 3, {true, false, true, true}},
      {"last page cut by one byte", 1029, 2, {true, false, true, false}},
      {"third page cut", 6 + 2 * 32 + 31, 1, {true, false, false, false}},
      {"header only", 6, 0, {false, false, false, false}},
      {"empty", 0, 0, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    int count = -1;
    const auto pages = decode({frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.size)}, &count);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(pages[0].valid, c.valid[0]);
    EXPECT_EQ(pages[1].valid, c.valid[1]);
    EXPECT_EQ(pages[2].valid, c.valid[2]);
    EXPECT_EQ(pages[31].valid, c.valid[3]);
  }
}

// Both decodes go into the same table, so the second one has to reset what the first one wrote.
// Status 2 also shows that values other than 1 mean not valid.
TEST(DecodeAlmanacPages, ReloadClearsPagesThatWentBad) {
  auto raw = no_valid_pages();
  raw[7] = plausible_page();
  AlmanacPageTable pages{};
  EXPECT_EQ(decode_almanac_pages(almanac_frame(raw), pages), 1);
  raw[7].status = 2;
  EXPECT_EQ(decode_almanac_pages(almanac_frame(raw), pages), 0);
  EXPECT_FALSE(pages[7].valid);
  // The fields are cleared too, not just the valid flag.
  EXPECT_EQ(pages[7].toa, 0.0);
}

TEST(AlmanacPageTexts, ScreenFormats) {
  auto raw = no_valid_pages();
  raw[2] = plausible_page();
  // The second argument is the PRN to print, one more than the index 2.
  const auto texts = almanac_page_texts(decode(almanac_frame(raw))[2], 3);
  // A blank stands where a negative number has its sign, so both kinds line up.
  EXPECT_EQ(texts[0], " 03");
  EXPECT_EQ(texts[1], " 1706");
  EXPECT_EQ(texts[2], " 6.1440000000E+05");
  EXPECT_EQ(texts[3], " 3.9062500000E-03");
  EXPECT_EQ(texts[4], " 2.6560000000E+07");
  EXPECT_EQ(texts[7], "-5.0000000000E-01");
  EXPECT_EQ(texts[8], "-7.4505805969E-09");
  // The exact value is -1.52587890625E-05, a tie at the tenth decimal, which goes to the even
  // digit 2. The report has eight decimals and shows -1.52587891E-05 for the same value.
  EXPECT_EQ(texts[10], "-1.5258789062E-05");
}

TEST(AlmanacReport, LayoutInPrnOrder) {
  auto raw = no_valid_pages();
  // Page 16 is set before page 2, but the report follows the table index, so PRN 03 comes first.
  raw[16] = plausible_page();
  raw[2] = plausible_page();
  // A time of 0 tells the two pages apart and pins how zero is printed.
  raw[2].toa = 0;
  const std::string report = almanac_report_text(decode(almanac_frame(raw)));
  const std::string page3 =
      "SATELLITE PRN    =  03\r\n"
      "WEEK NUMBER      =  1706\r\n"
      "TIME OF APP      =  0.00000000E+00\r\n"
      "ECCENTRICITY     =  3.90625000E-03\r\n"
      "SEMI-MAJOR AXIS  =  2.65600000E+07\r\n"
      "MEAN ANOMALY     =  5.00000000E-01\r\n"
      "INCL ANGLE       =  4.53125000E-01\r\n"
      "RIGHT ASCENSION  = -5.00000000E-01\r\n"
      "RATE OF RT ASCN  = -7.45058060E-09\r\n"
      "ARG OF PERIGEE   =  2.50000000E-01\r\n"
      "AF0 CLOCK TERM   = -1.52587891E-05\r\n"
      "AF1 CLOCK TERM   =  7.27595761E-12\r\n"
      "\r\n";
  // Two pages have equal length because the PRN has two digits and the numbers a fixed width.
  ASSERT_EQ(report.size(), 2 * page3.size());
  EXPECT_EQ(report.substr(0, page3.size()), page3);
  EXPECT_EQ(report.substr(page3.size(), 24), "SATELLITE PRN    =  17\r\n");
  EXPECT_NE(report.find("TIME OF APP      =  6.14400000E+05\r\n"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n') {
      ++lines;
      // A line feed must not stand alone; each one needs a carriage return right before it.
      EXPECT_EQ(report[i - 1], '\r') << "at " << i;
    }
  }
  // Twelve fields and an empty line make 13 lines a page, 26 for two pages.
  EXPECT_EQ(lines, 26u);
  // Without a valid page the report is empty, with no headings left over.
  EXPECT_EQ(almanac_report_text(decode(almanac_frame(no_valid_pages()))), "");
}

TEST(AlmanacPageCycle, ValidPagesInTurnWithWrapAround) {
  auto raw = no_valid_pages();
  for (int k : {2, 16, 31}) raw[static_cast<std::size_t>(k)] = plausible_page();
  test::ScratchDir dir;
  AlmanacPages pages(dir.path());
  EXPECT_TRUE(pages.store_almanac(almanac_frame(raw)));
  EXPECT_EQ(pages.valid_page_count(), 3);
  // Puts the cycle back to its start, so that the first step finds PRN 3.
  pages.restart_page_cycle();
  // Five steps over three valid pages: after PRN 32, the last index, the search wraps to PRN 3.
  for (int prn : {3, 17, 32, 3, 17}) {
    SCOPED_TRACE(prn);
    const auto k = pages.next_valid_page();
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(*k + 1, prn);
  }
}

TEST(AlmanacPageCycle, GivesUpWhenThePagesWentBad) {
  auto raw = no_valid_pages();
  raw[5] = plausible_page();
  test::ScratchDir dir;
  AlmanacPages pages(dir.path());
  pages.store_almanac(almanac_frame(raw));
  ASSERT_EQ(pages.next_valid_page(), std::optional<int>(5));
  // The file changes behind the table's back and a report reloads it: the count follows.
  test::write_bytes(dir.path() / kAlmanacFileName, almanac_frame(no_valid_pages()));
  // Writing the report reads the almanac file again first, which is how the table learns of the
  // change.
  EXPECT_TRUE(pages.write_almanac_report());
  EXPECT_EQ(pages.valid_page_count(), 0);
  // With no valid page the search has to end after one round instead of going on for ever.
  EXPECT_EQ(pages.next_valid_page(), std::nullopt);
  // One past page 5, the last page handed out; the search that found nothing leaves the position
  // there.
  EXPECT_EQ(pages.next_page_index(), 6);
}

// A missing almanac is treated as one without valid pages, so callers need no separate check.
TEST(AlmanacPages, MissingFileMeansNoPages) {
  test::ScratchDir dir;
  AlmanacPages pages(dir.path());
  EXPECT_EQ(pages.load_almanac_pages(), 0);
  EXPECT_EQ(pages.next_valid_page(), std::nullopt);
}

TEST(AlmanacPages, StoreReplacesTheFileWithTheFrame) {
  auto raw = no_valid_pages();
  raw[0] = plausible_page();
  auto frame = almanac_frame(raw);
  test::ScratchDir dir;
  AlmanacPages pages(dir.path());
  ASSERT_TRUE(pages.store_almanac(frame));
  EXPECT_EQ(test::read_bytes(dir.path() / kAlmanacFileName), frame);
  // The frame is written under this temporary name and then renamed, so the name must be gone
  // after a success.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "1032.alm.tmp"));

  // Bytes past 1032 are not stored; a short frame leaves the old file.
  std::vector<std::uint8_t> longer = frame;
  longer.push_back(0x55);
  ASSERT_TRUE(pages.store_almanac(longer));
  EXPECT_EQ(test::read_bytes(dir.path() / kAlmanacFileName), frame);
  // At 500 bytes the frame is refused before the stored file is touched, and the page count below
  // stays at 1.
  const std::vector<std::uint8_t> short_frame(frame.begin(), frame.begin() + 500);
  EXPECT_FALSE(pages.store_almanac(short_frame));
  EXPECT_EQ(test::read_bytes(dir.path() / kAlmanacFileName), frame);
  EXPECT_EQ(pages.valid_page_count(), 1);
}

TEST(AlmanacPages, FailedStoreReloadsWhatExists) {
  test::ScratchDir dir;
  // The parent directory does not exist, so neither the almanac nor the report can be created, and
  // both report the same cause.
  AlmanacPages pages(dir.path() / "missing");
  EXPECT_FALSE(pages.store_almanac(almanac_frame(no_valid_pages())));
  EXPECT_EQ(pages.valid_page_count(), 0);
  EXPECT_EQ(pages.last_write_error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(pages.write_almanac_report());
  EXPECT_EQ(pages.last_write_error(), std::errc::no_such_file_or_directory);
}

TEST(AlmanacPages, LastWriteErrorGivesTheCauseUntilASuccess) {
  if (!test::dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  auto raw = no_valid_pages();
  raw[0] = plausible_page();
  // The old frame has one valid page and the new one two, so the page count tells which one is
  // loaded. The old frame must be built before raw[1] changes.
  const auto old_frame = almanac_frame(raw);
  raw[1] = plausible_page();
  const auto new_frame = almanac_frame(raw);
  test::ScratchDir dir;
  test::write_bytes(dir.path() / kAlmanacFileName, old_frame);
  AlmanacPages pages(dir.path());
  EXPECT_FALSE(pages.last_write_error());

  // A full disk under the almanac: the old file and its pages stay, the cause is kept.
  std::filesystem::create_symlink("/dev/full", dir.path() / "1032.alm.tmp");
  // Opening the temporary name follows the link, so the writes reach the device and fail with
  // ENOSPC.
  EXPECT_FALSE(pages.store_almanac(new_frame));
  EXPECT_EQ(pages.last_write_error(), std::errc::no_space_on_device);
  // An assertion, because reading /dev/full yields zeros without end and read_bytes would not
  // return.
  ASSERT_FALSE(std::filesystem::is_symlink(dir.path() / kAlmanacFileName));  // never read /dev/full
  EXPECT_EQ(test::read_bytes(dir.path() / kAlmanacFileName), old_frame);
  EXPECT_EQ(pages.valid_page_count(), 1);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"1032.alm"});

  // The retry succeeds because the failed store removed the link, which frees the temporary name.
  ASSERT_TRUE(pages.store_almanac(new_frame));
  EXPECT_FALSE(pages.last_write_error());
  EXPECT_EQ(pages.valid_page_count(), 2);

  // The same for the report; a frame too short to store is a failure of its own kind.
  std::filesystem::create_symlink("/dev/full", dir.path() / "almanac.dat.tmp");
  EXPECT_FALSE(pages.write_almanac_report());
  EXPECT_EQ(pages.last_write_error(), std::errc::no_space_on_device);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"1032.alm"});
  ASSERT_TRUE(pages.write_almanac_report());
  EXPECT_FALSE(pages.last_write_error());
  // One byte short of the 1032 that a store needs.
  EXPECT_FALSE(pages.store_almanac(std::span(new_frame).first(1031)));
  EXPECT_EQ(pages.last_write_error(), std::errc::invalid_argument);
  // Cleaning up the temporary must delete the link and leave the device it points to.
  EXPECT_TRUE(test::dev_full_is_the_device());
}

TEST(AlmanacPages, ReportFileOfTheSample) {
  test::ScratchDir dir;
  std::filesystem::copy_file(test::sample_almanac(), dir.path() / kAlmanacFileName);
  AlmanacPages pages(dir.path());
  EXPECT_EQ(pages.load_almanac_pages(), 31);
  EXPECT_FALSE(pages.page(23).valid);  // PRN 24 is absent from this almanac
  EXPECT_EQ(pages.page(0).week, 1706);
  // 99 units of 4096 s make 405504 s.
  EXPECT_EQ(pages.page(0).toa, 405504.0);
  ASSERT_TRUE(pages.write_almanac_report());
  const auto bytes = test::read_bytes(dir.path() / kAlmanacReportName);
  const std::string report(bytes.begin(), bytes.end());
  // The file must match the text made in memory byte for byte, including the line ends.
  EXPECT_EQ(report, almanac_report_text(pages.pages()));
  EXPECT_EQ(report.find("SATELLITE PRN    =  24"), std::string::npos);
  // 31 valid pages of 13 lines give 403 line feeds.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 31 * 13);
}

}  // namespace
}  // namespace qx
