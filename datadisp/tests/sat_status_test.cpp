// Screen 1, SAT STATUS, in the running program: the fixed texts, the almanac flags, the page
// cycle, the schedule grid after F3 (and after a failed save), sched.dat at the next start,
// and the almanac report.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datadisp_fixture.h"
#include "log_frames.h"
#include "schedule.h"

namespace qx::datadisp::testing {
namespace {

// A 1032-byte type 86 frame with only the pages of `prns` valid (week = 1000 + PRN).
Bytes almanac_with(std::initializer_list<int> prns) {
  // Page k starts at byte 6 + 32 * k, so the 32 pages end at byte 1030 and leave two bytes of the
  // 1032 for the end of the frame.
  Bytes frame = make_frame(0x86, 1032);
  // A first byte other than 0 marks a page as not valid. All pages start so, and the loop below
  // clears the mark for the listed PRNs, which must lie in 1 to 32 to stay inside the pages.
  for (int k = 0; k < 32; ++k) frame[6 + 32 * static_cast<std::size_t>(k)] = 1;
  for (int prn : prns) {
    const std::size_t page = 6 + 32 * static_cast<std::size_t>(prn - 1);
    frame[page] = 0;
    // The week goes in high byte first: PRN 17 gives 1017, stored as 0x03 and 0xF9.
    frame[page + 2] = static_cast<std::uint8_t>((1000 + prn) >> 8);
    frame[page + 3] = static_cast<std::uint8_t>((1000 + prn) & 0xFF);
  }
  // Has to come last, since the checksum covers the page bytes changed above.
  append_checksum(frame, frame.size() - 2);
  return frame;
}

std::filesystem::path sample_almanac() {
  const char* dir = std::getenv("QX_SHARED_DATA");
  return std::filesystem::path(dir != nullptr ? dir : "tests/data") / "sample.alm";
}

class SatStatusTest : public DatadispFixture {
 protected:
  void use_sample_almanac() {
    std::filesystem::copy_file(sample_almanac(), path("1032.alm"));
  }
  // The place and mask of the schedule, on 20 September 2012 (the sample almanac's day).
  void set_observer() {
    // The clock is set at once, but the position and mask wait in the script, so call this before
    // queuing the F3 that computes with them.
    clock_.set(LocalTime{2012, 9, 20, 10, 0, 0});
    then([this] {
      context().setup.init_latitude = 37.752;
      context().setup.init_longitude = -122.5;
      context().setup.mask_angle = 5;
    });
  }
  // The 24 grid rows as the screen shows them (rows 4..15, columns 40..58 and 60..78).
  std::vector<std::string> grid() const {
    // Hours 0 to 11 stand in the left half and 12 to 23 in the right, so hour 13 is row 5, column
    // 60. Each row has six characters of hours, four three-character counts and a blank.
    std::vector<std::string> lines;
    for (int g = 0; g < 24; ++g) lines.push_back(text_at(4 + g % 12, g < 12 ? 40 : 60, 19));
    return lines;
  }
};

TEST_F(SatStatusTest, FixedTexts) {
  key('2');
  run();
  EXPECT_NE(row(1).find(" --== SAT STATUS ==-- "), std::string::npos);
  EXPECT_NE(row(25).find(" F1/Ctrl F2/Page F3/Satsched F8/Disk F9/Swap F10/Exit "),
            std::string::npos);
  EXPECT_EQ(text_at(2, 10, 21), " VALID ALMANAC PAGES ");
  EXPECT_EQ(text_at(4, 3, 19), "SATELLITE PRN    = ");
  EXPECT_EQ(text_at(15, 3, 19), "AF1 CLOCK TERM   = ");
  EXPECT_EQ(text_at(3, 40, 38), " G  L  00 15 30 45   G  L  00 15 30 45");
  EXPECT_EQ(text_at(17, 3, 15), "SATELLITE # -> ");
  EXPECT_EQ(text_at(17, 20, 49), "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 ");
  EXPECT_EQ(text_at(21, 20, 49), " 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 ");
  EXPECT_EQ(text_at(19, 6, 8), "ALMANAC ");
  EXPECT_EQ(text_at(23, 6, 8), "ALMANAC ");
  // No sched.dat: the hours only, an empty date and a mask of 0.
  EXPECT_NE(row(2).find("SAT SCHEDULE FOR  -  0\xF8 MASK"), std::string::npos) << row(2);
  EXPECT_EQ(text_at(4, 40, 19), "00/00:             ");
  EXPECT_EQ(text_at(15, 60, 19), "23/23:             ");
  EXPECT_EQ(attr(4, 3), context().attr(3));
}

// Each flag under the last digit of its PRN: 1..16 on row 19, 17..32 on row 23.
TEST(SatStatusFlags, UnderTheirSatellites) {
  struct Case {
    std::vector<std::uint8_t> bits;  // bytes 6..9 of the 83, PRN 1 in the top bit
    std::string flags;               // PRN 1..32
  };
  const std::vector<Case> cases = {
      {{0x80, 0x00, 0x00, 0x01}, "A" + std::string(30, ' ') + "A"},
      {{0x00, 0x01, 0x80, 0x00}, std::string(15, ' ') + "AA" + std::string(15, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    DatadispRig rig;
    rig.key('2');
    Bytes tracking = msg83();
    set_bytes(tracking, 6, {c.bits[0], c.bits[1], c.bits[2], c.bits[3]});
    rig.receive_later(tracking);
    rig.run();
    std::string flags;
    for (int k = 1; k <= 16; ++k) flags += rig.row(19)[static_cast<std::size_t>(21 + 3 * (k - 1))];
    for (int k = 17; k <= 32; ++k) flags += rig.row(23)[static_cast<std::size_t>(21 + 3 * (k - 17))];
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(SatStatusTest, PagesCycleThroughTheValidOnes) {
  write_file("1032.alm", almanac_with({3, 17, 32}));
  std::vector<std::string> shown;
  auto note = [&] { shown.push_back(text_at(4, 22, 3) + text_at(5, 22, 5)); };
  key('2');
  then(note);
  for (int i = 0; i < 3; ++i) {
    key(key::kF2);
    then(note);
  }
  key('1');
  key('2');  // entering again starts at PRN 1
  then(note);
  run();
  const std::vector<std::string> expected = {" 03 1003", " 17 1017", " 32 1032", " 03 1003",
                                             " 03 1003"};
  EXPECT_EQ(shown, expected);
}

TEST_F(SatStatusTest, NoValidPageShowsNothing) {
  write_file("1032.alm", almanac_with({}));
  keys({'2', key::kF2});
  run();
  EXPECT_EQ(text_at(4, 22, 18), std::string(18, ' '));
}

TEST_F(SatStatusTest, ScheduleAfterF3AndAtTheNextStart) {
  use_sample_almanac();
  set_observer();
  key('2');
  std::vector<std::string> while_computed;
  int refreshes = 0;
  key(key::kF3);
  // Runs after F3 is handled and before the next frame causes a redraw, so it still finds the
  // blanked grid.
  then([&] {
    while_computed = grid();
    refreshes = console_.refresh_count();
  });
  receive_later(msg83());  // the next redraw draws the new schedule
  run();
  EXPECT_GE(refreshes, 24);  // the spinner reached the terminal once an hour
  ASSERT_EQ(while_computed.size(), 24u);
  EXPECT_EQ(while_computed[0], "00/00:             ");  // blanked while computing
  // The year is printed as years since 1900, so 2012 gives 112.
  EXPECT_NE(row(2).find("SAT SCHEDULE FOR 09/20/112 -  5\xF8 MASK"), std::string::npos) << row(2);
  const std::vector<std::string> lines = grid();
  int counted = 0;
  for (int g = 0; g < 24; ++g) {
    SCOPED_TRACE(g);
    char hours[8];
    std::snprintf(hours, sizeof hours, "%02d/%02d:", g, g);
    EXPECT_EQ(lines[static_cast<std::size_t>(g)].substr(0, 6), hours);
    for (int q = 0; q < 4; ++q) {
      // Count q is the two characters at 7 + 3 * q. A blank cell reads as 0 and fails the lower
      // bound.
      const int count = std::atoi(lines[static_cast<std::size_t>(g)].substr(7 + 3 * q, 2).c_str());
      EXPECT_GE(count, 4);  // a clear sky of 31 satellites at a 5 degree mask
      EXPECT_LE(count, 14);
      counted += count;
    }
  }
  EXPECT_GT(counted, 0);
  EXPECT_EQ(text_at(10, 48, 11), lines[6].substr(8, 11));  // no "Computing" left over
  ASSERT_TRUE(std::filesystem::exists(path("sched.dat")));

  // The next start shows the stored schedule unchanged.
  DatadispRig next;
  // Only the schedule file goes over, with no almanac, so the grid there cannot have been computed
  // again.
  std::filesystem::copy_file(path("sched.dat"), next.path("sched.dat"));
  next.key('2');
  next.run();
  EXPECT_NE(next.row(2).find("SAT SCHEDULE FOR 09/20/112 -  5\xF8 MASK"), std::string::npos);
  for (int g = 0; g < 24; ++g) {
    EXPECT_EQ(next.text_at(4 + g % 12, g < 12 ? 40 : 60, 19), lines[static_cast<std::size_t>(g)]);
  }
}

TEST_F(SatStatusTest, LocalHoursFollowTheOffset) {
  // The offset counts quarter hours: hour 0 becomes 0 - 5 + 24 = 19 and hour 16 becomes 11.
  then([this] { context().setup.local_offset = -20; });  // -5.00 hours
  key('2');
  run();
  EXPECT_EQ(text_at(4, 40, 6), "00/19:");
  EXPECT_EQ(text_at(8, 60, 6), "16/11:");
}

TEST_F(SatStatusTest, FailedScheduleSaveKeepsTheOldGrid) {
  ScheduleCounts counts{};
  // A grid of sevens with its own date and mask can't be mistaken for one computed from the sample
  // almanac.
  counts.fill(7);
  write_file("sched.dat", encode_schedule_file(counts, 10, "01/02/93"));
  use_sample_almanac();
  set_observer();
  // Writes through this link fail for want of space. The save goes to the temporary name first, so
  // the failure leaves sched.dat itself untouched.
  link_to_dev_full(path("sched.dat.tmp"));
  write_file("logs.dat", logs_dat({12}));
  then([&] { context().setup.data_log_name = "oem.log"; });
  // F5 turns the data log on before F3, so that the failed save has a running log to put in error.
  keys({key::kF5, '2', key::kF3});
  receive_later(msg83());
  run();
  EXPECT_NE(row(2).find("SAT SCHEDULE FOR 01/02/93 - 10\xF8 MASK"), std::string::npos) << row(2);
  EXPECT_EQ(text_at(4, 40, 19), "00/00:  7  7  7  7 ");
  EXPECT_EQ(text_at(10, 40, 19), "06/06:  7  7  7  7 ");
  EXPECT_EQ(program().logs().state(LogKind::data), LogState::error);  // ENOSPC is critical
  EXPECT_EQ(text_at(2, 4, 16), " DATA LOG ERROR ");
  // 24 hours of 4 counts, two bytes each, and 11 bytes for the mask and date: 203 in all.
  EXPECT_EQ(read_file("sched.dat")->size(), 96u * 2 + 2 + 9);
}

TEST_F(SatStatusTest, F3ResetsThePortAfterAnError) {
  write_file("1032.alm", almanac_with({}));
  key('2');
  int opens = 0;
  then([&] {
    // The count before F3 is kept here and turned into a difference after it, so opens made at the
    // start don't matter.
    opens = port_.open_count();
    port_.fail_next_read(EIO);
    port_.read_byte();  // the driver now reports an error
  });
  key(key::kF3);
  then([&] { opens = port_.open_count() - opens; });
  run();
  EXPECT_EQ(opens, 1);
}

TEST_F(SatStatusTest, F8WritesTheReport) {
  write_file("1032.alm", almanac_with({3, 17}));
  keys({'2', key::kF8});
  run();
  const std::string report = text_of(read_file("almanac.dat"));
  EXPECT_EQ(report.find("SATELLITE PRN    =  03\r\n"), 0u);
  EXPECT_NE(report.find("SATELLITE PRN    =  17\r\n"), std::string::npos);
}

TEST_F(SatStatusTest, FailedReportIsCritical) {
  write_file("1032.alm", almanac_with({3}));
  // The report too is written under a temporary name, so a failed write leaves no almanac.dat.
  link_to_dev_full(path("almanac.dat.tmp"));
  write_file("logs.dat", logs_dat({12}));
  then([&] { context().setup.data_log_name = "oem.log"; });
  keys({key::kF5, '2', key::kF8});
  run();
  EXPECT_EQ(program().logs().state(LogKind::data), LogState::error);
  EXPECT_FALSE(std::filesystem::exists(path("almanac.dat")));
}

}  // namespace
}  // namespace qx::datadisp::testing
