/*
 * Checks the satellite schedule, which counts for 96 quarter hours of a day how many satellites
 * stand above an elevation mask. The first tests pin the parts: day start in GPS seconds, date
 * text, mask count, grid rows and header. The later ones run compute_schedule with a fixed clock
 * and a scratch directory, where it reads the almanac and saves the result, and then load that
 * file again. Failed saves and damaged files must leave the earlier schedule as it was. The last
 * test compares a whole day with the Kepler reference.
 */
#include "schedule.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "almanac_fixture.h"
#include "almanac_pages.h"
#include "kepler_reference.h"

namespace qx {
namespace {

// The time of day is fixed at 14:30, yet the computed grid has to start at 0 h, as the comparison
// with gps_day_start in the last test shows.
LocalTime date(int year, int month, int day) { return LocalTime{year, month, day, 14, 30, 0}; }

// Latitude and longitude in degrees, west negative, then the mask in degrees.
const ScheduleSetup kSanFrancisco{37.75, -122.5, 10};

TEST(GpsDayStart, DayCountAndLeapYears) {
  struct Case {
    const char* legend;
    int year, month, day;
    double t0;
  };
  // Most values can be redone by hand: 738 weeks and 2 days are 5168 days. From 28 February to 1
  // March 1996 the count goes from 5897 to 5899, because the 29th lies between.
  const Case cases[] = {
      {"start of GPS time", 1980, 1, 6, 0.0},
      {"one day later", 1980, 1, 7, 86400.0},
      {"1 March 1994: 5168 days", 1994, 3, 1, 2 * 86400.0 + 738 * 604800.0},
      {"28 February 1996, a leap year's January/February", 1996, 2, 28, 5897 * 86400.0},
      {"1 March 1996 follows 29 February", 1996, 3, 1, 5899 * 86400.0},
      {"20 September 2012: week 1706 day 4", 2012, 9, 20, 1706 * 604800.0 + 4 * 86400.0},
      {"1 January 2000", 2000, 1, 1, 7300 * 86400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(gps_day_start(c.year, c.month, c.day), c.t0);
  }
  // 1 h 2 min 3 s is 3723 s, added to one full day.
  EXPECT_EQ(gps_seconds_from_utc(LocalTime{1980, 1, 7, 1, 2, 3}), 86400.0 + 3723.0);
}

TEST(ScheduleDate, MonthDayAndYearSince1900) {
  EXPECT_EQ(schedule_date_text(1994, 3, 1), "03/01/94");
  // The year is written as year - 1900 without cutting it to two digits, so 2012 gives 112.
  EXPECT_EQ(schedule_date_text(2012, 9, 20), "09/20/112");
  // 12345 - 1900 = 10445 would make 11 characters; the text is cut to 9.
  EXPECT_EQ(schedule_date_text(12345, 12, 31), "12/31/104");  // never more than 9 characters
}

TEST(ScheduleCounts, StrictlyAboveTheMask) {
  const double sin_mask = 0.25;
  // These are sines of elevations, compared with the sine of the mask. The value equal to the mask
  // does not count, so 0.2500000001 and 0.9 remain.
  const std::vector<double> ups{0.25, 0.2500000001, 0.9, -0.3, 0.2499999999};
  EXPECT_EQ(count_above_mask(ups, sin_mask), 2);
  EXPECT_EQ(count_above_mask({}, sin_mask), 0);
}

TEST(ScheduleGrid, RowsAndLocalHours) {
  Schedule schedule;
  EXPECT_EQ(schedule.grid_rows[0], "00/  :             ");
  EXPECT_EQ(schedule.grid_rows[23], "23/  :             ");
  struct Case {
    int offset, hour, local;
  };
  // The offset counts quarter hours and is cut toward zero to whole hours: -22 is -5.5 h, taken as
  // -5, so hour 0 becomes 19. The result wraps into 0 to 23: 32767 / 4 = 8191, and 8191 mod 24 =
  // 7.
  for (const Case c : {Case{-20, 0, 19}, Case{22, 0, 5}, Case{-22, 0, 19}, Case{0, 23, 23},
                       Case{3, 7, 7}, Case{-3, 7, 7}, Case{96, 5, 5}, Case{-96, 5, 5},
                       Case{4, 23, 0}, Case{32767, 0, 7}}) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " hour " << c.hour);
    EXPECT_EQ(local_hour(c.hour, c.offset), c.local);
  }
  ScheduleCounts counts{};
  // The index is hour * 4 + quarter, so 0 and 3 are the first and last quarter of hour 0, and 95
  // is the last of hour 23.
  counts[0] = 7;
  counts[3] = 12;
  counts[95] = 9;
  set_grid_counts(schedule, counts);
  // The 24 lines stand in two blocks of twelve, at columns 40 and 60, both starting in row 4. The
  // offset of -20 fills in the local hour, 19 for hour 0.
  const auto lines = schedule_grid_lines(schedule, -20);
  EXPECT_EQ(lines[0].row, 4);
  EXPECT_EQ(lines[0].column, 40);
  EXPECT_EQ(lines[0].text, "00/19:  7  0  0 12 ");
  EXPECT_EQ(lines[11].row, 15);
  EXPECT_EQ(lines[12].row, 4);
  EXPECT_EQ(lines[12].column, 60);
  EXPECT_EQ(lines[23].text, "23/18:  0  0  0  9 ");
  clear_schedule_grid(schedule);
  EXPECT_EQ(schedule.grid_rows[0], "00/  :             ");
}

TEST(ScheduleHeader, DateAndMask) {
  Schedule schedule;
  // A new schedule has an empty date and a mask of 0, and its header still has the full layout.
  // The mask is padded to two places.
  EXPECT_EQ(schedule_header_text(schedule), "SAT SCHEDULE FOR  -  0\xF8 MASK");
  schedule.schedule_date = "09/20/112";
  schedule.schedule_mask = 5;
  EXPECT_EQ(schedule_header_text(schedule), "SAT SCHEDULE FOR 09/20/112 -  5\xF8 MASK");
}

TEST(ComputeSchedule, NoAlmanacGivesZerosAndSavesThem) {
  test::ScratchDir dir;
  Schedule schedule;
  // The directory holds no almanac; that counts as a day with no satellites, not as a failure.
  FixedClock clock(date(1994, 3, 1));
  std::vector<std::string> spinner;
  const auto result = compute_schedule(schedule, kSanFrancisco, clock, dir.path(),
                                       [&](int hour, std::string_view text) {
                                         // The hour must equal the number of texts received so
                                         // far, which proves one call per hour in rising order
                                         // from 0 to 23.
                                         EXPECT_EQ(hour, static_cast<int>(spinner.size()));
                                         spinner.emplace_back(text);
                                       });
  ASSERT_EQ(result, ScheduleResult::computed);
  EXPECT_TRUE(schedule.ready);
  EXPECT_EQ(schedule.schedule_date, "03/01/94");
  EXPECT_EQ(schedule.schedule_mask, 10);
  // The first six characters are the hour labels and the colon; the four counts follow.
  for (const std::string& row : schedule.grid_rows) EXPECT_EQ(row.substr(6), "  0  0  0  0 ");
  ASSERT_EQ(spinner.size(), 24u);
  // The mark repeats every four hours, so hours 3 and 7 agree, and so do 0 and 8.
  EXPECT_EQ(spinner[0], "Computing |");
  EXPECT_EQ(spinner[3], "Computing \\");
  EXPECT_EQ(spinner[7], "Computing \\");
  EXPECT_EQ(spinner[8], "Computing |");
  EXPECT_EQ(spinner[9], "Computing /");

  // File layout: 96 counts of two bytes make 192, then the mask in two bytes with the low one
  // first, then the date and a line feed, 203 bytes in all.
  std::vector<std::uint8_t> expected(192, 0);
  // The literal is split so that the hex escape cannot run on into the digits of the date. The
  // length 11 is given because the zero byte would otherwise end the string.
  for (const char c : std::string("\x0a\x00" "03/01/94\n", 11)) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(test::read_bytes(dir.path() / kScheduleFileName), expected);
}

TEST(ComputeSchedule, SavedScheduleLoadsBackUnchanged) {
  test::ScratchDir dir;
  std::filesystem::copy_file(test::sample_almanac(), dir.path() / kAlmanacFileName);
  Schedule computed;
  FixedClock clock(date(2012, 9, 20));
  // A site in the south and east, so both signs differ from those of San Francisco.
  ASSERT_EQ(compute_schedule(computed, ScheduleSetup{-33.9, 151.2, 15}, clock, dir.path()),
            ScheduleResult::computed);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sched.dat.tmp"));
  Schedule loaded;
  ASSERT_TRUE(load_schedule(loaded, dir.path()));
  EXPECT_EQ(loaded.schedule_date, "09/20/112");
  EXPECT_EQ(loaded.schedule_mask, 15);
  EXPECT_EQ(loaded.grid_rows, computed.grid_rows);
  // Loading fills the grid but does not set ready, which a successful computation does.
  EXPECT_FALSE(loaded.ready);
  EXPECT_EQ(schedule_header_text(loaded), "SAT SCHEDULE FOR 09/20/112 - 15\xF8 MASK");
}

TEST(ComputeSchedule, FailedSaveKeepsTheOldScheduleWhole) {
  test::ScratchDir dir;
  Schedule schedule;
  ScheduleCounts old_counts{};
  // A count of 4 everywhere, with its own date and mask, makes any overwritten part visible.
  old_counts.fill(4);
  set_grid_counts(schedule, old_counts);
  schedule.schedule_date = "09/19/112";
  schedule.schedule_mask = 5;
  const Schedule before = schedule;
  // A directory in the way of "sched.dat": the rename cannot replace it.
  std::filesystem::create_directories(dir.path() / kScheduleFileName / "x");
  FixedClock clock(date(2012, 9, 20));
  std::error_code cause;
  // The empty braces pass no progress callback; the cause comes back through the pointer.
  EXPECT_EQ(compute_schedule(schedule, kSanFrancisco, clock, dir.path(), {}, &cause),
            ScheduleResult::write_failed);
  EXPECT_EQ(cause, std::errc::is_a_directory);
  EXPECT_EQ(schedule.schedule_date, before.schedule_date);
  EXPECT_EQ(schedule.schedule_mask, before.schedule_mask);
  // The new grid may replace the old one only once the file is saved, so screen and file cannot
  // disagree.
  EXPECT_EQ(schedule.grid_rows, before.grid_rows);
  EXPECT_FALSE(schedule.ready);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sched.dat.tmp"));
}

TEST(ComputeSchedule, FullDiskGivesItsCauseAndKeepsTheSavedFile) {
  if (!test::dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  test::ScratchDir dir;
  // Three bytes are enough, because the test compares this file and does not load it.
  const std::vector<std::uint8_t> saved{1, 2, 3};
  test::write_bytes(dir.path() / kScheduleFileName, saved);
  std::filesystem::create_symlink("/dev/full", dir.path() / "sched.dat.tmp");
  Schedule schedule;
  FixedClock clock(date(2012, 9, 20));
  std::error_code cause;
  EXPECT_EQ(compute_schedule(schedule, kSanFrancisco, clock, dir.path(), {}, &cause),
            ScheduleResult::write_failed);
  EXPECT_EQ(cause, std::errc::no_space_on_device);
  EXPECT_FALSE(schedule.ready);
  // The check must come first, since reading through a link to /dev/full would never end.
  ASSERT_FALSE(std::filesystem::is_symlink(dir.path() / kScheduleFileName));  // never read /dev/full
  EXPECT_EQ(test::read_bytes(dir.path() / kScheduleFileName), saved);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"sched.dat"});
  EXPECT_TRUE(test::dev_full_is_the_device());

  // Computed clears a cause left from before; without a cause pointer nothing is reported.
  ASSERT_EQ(compute_schedule(schedule, kSanFrancisco, clock, dir.path(), {}, &cause),
            ScheduleResult::computed);
  // The same variable still held the disk error from the first call, so this shows that it is
  // reset.
  EXPECT_FALSE(cause);
  EXPECT_TRUE(schedule.ready);
}

TEST(LoadSchedule, DamagedFiles) {
  const ScheduleCounts counts = [] {
    ScheduleCounts c{};
    // Values 0 to 12 fit the two places of a column; hour 1 holds indexes 4 to 7, and so the
    // counts 4 to 7.
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::int16_t>(i % 13);
    return c;
  }();
  const auto good = encode_schedule_file(counts, 10, "09/20/112");
  auto with_date = [&](std::string_view tail) {
    // 194 bytes are the counts and the mask; the date part is then put on by each case.
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + 194);
    for (const char c : tail) bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
  };
  struct Case {
    const char* legend;
    std::vector<std::uint8_t> bytes;
    bool loaded;
    const char* date;
  };
  // The date is read as one word: leading white space is skipped, the next white space or a zero
  // byte ends it, and at most 9 characters are kept. The counts and the mask must be complete,
  // whereas a missing date is allowed.
  const Case cases[] = {
      {"as written", good, true, "09/20/112"},
      {"no line feed", with_date("09/20/112"), true, "09/20/112"},
      {"white space before the word", with_date(" \t\r\n09/20/94 x"), true, "09/20/94"},
      {"a word longer than 9 characters is cut", with_date("0123456789ABCDEF\n"), true, "012345678"},
      {"a NUL ends the word", with_date(std::string_view("09/2\0x", 6)), true, "09/2"},
      {"no date", with_date(""), true, ""},
      {"cut inside the mask", {good.begin(), good.begin() + 193}, false, "old"},
      {"cut inside the counts", {good.begin(), good.begin() + 100}, false, "old"},
      {"empty", {}, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Schedule schedule;
    // A marker that has to survive each load that fails.
    schedule.schedule_date = "old";
    EXPECT_EQ(parse_schedule(c.bytes, schedule), c.loaded);
    EXPECT_EQ(schedule.schedule_date, c.date);
    if (c.loaded) {
      EXPECT_EQ(schedule.schedule_mask, 10);
      EXPECT_EQ(schedule.grid_rows[1], "01/  :  4  5  6  7 ");
    } else {
      // With 193 bytes all the counts are present, yet the grid stays blank: a file is taken as a
      // whole or not at all.
      EXPECT_EQ(schedule.grid_rows[1], "01/  :             ");
    }
  }
}

TEST(LoadSchedule, CountsThatDoNotFitStayInTheirColumns) {
  ScheduleCounts counts{};
  // Two places are available for a count, so -32768 and 100 print as ** while -9 and 99 just fit.
  // The row keeps its length and later columns do not move.
  counts[0] = -32768;
  counts[1] = 100;
  counts[2] = -9;
  counts[3] = 99;
  Schedule schedule;
  ASSERT_TRUE(parse_schedule(encode_schedule_file(counts, -1, "x"), schedule));
  EXPECT_EQ(schedule.grid_rows[0], "00/  : ** ** -9 99 ");
  EXPECT_EQ(schedule.grid_rows[0].size(), kGridRowLength);
  // The mask is stored as a signed number, so -1 comes back as -1.
  EXPECT_EQ(schedule.schedule_mask, -1);
}

TEST(LoadSchedule, MissingFileChangesNothing) {
  test::ScratchDir dir;
  Schedule schedule;
  schedule.schedule_date = "keep";
  EXPECT_FALSE(load_schedule(schedule, dir.path()));
  EXPECT_EQ(schedule.schedule_date, "keep");
}

// The sample almanac of 20 September 2012 at San Francisco with a 10 degree mask: every quarter
// hour sees 6 to 12 satellites, and an independent Kepler propagation agrees epoch by epoch but
// for a satellite that happens to sit within a hair of the mask.
TEST(ComputeSchedule, SampleAlmanacAgreesWithKeplerIteration) {
  test::ScratchDir dir;
  std::filesystem::copy_file(test::sample_almanac(), dir.path() / kAlmanacFileName);
  Schedule schedule;
  FixedClock clock(date(2012, 9, 20));
  ASSERT_EQ(compute_schedule(schedule, kSanFrancisco, clock, dir.path()), ScheduleResult::computed);
  const auto saved = test::read_bytes(dir.path() / kScheduleFileName);
  // Needed before the loop, which reads up to byte 2 * 95 + 1 = 191.
  ASSERT_GE(saved.size(), 192u);

  AlmanacPages pages(dir.path());
  // The reference takes its orbits from the same file, but through the page decoder.
  ASSERT_EQ(pages.load_almanac_pages(), 31);
  const double t0 = gps_day_start(2012, 9, 20);
  int differing = 0;
  for (int epoch = 0; epoch < kScheduleEpochs; ++epoch) {
    SCOPED_TRACE(epoch);
    // The low byte comes first, and the cast restores the sign.
    const int count = static_cast<std::int16_t>(saved[2 * epoch] | (saved[2 * epoch + 1] << 8));
    EXPECT_GE(count, 6);
    EXPECT_LE(count, 12);
    const double t = t0 + epoch * 900.0;
    int reference = 0;
    for (const AlmanacPage& page : pages.pages()) {
      if (!page.valid) continue;
      const auto look = test::look_angles(37.75, -122.5, test::kepler_position(page, t));
      // Strictly above, the same rule as in count_above_mask.
      if (look.elevation_deg > 10.0) ++reference;
    }
    // Near the mask the two methods may put a satellite on different sides, so a difference of one
    // is allowed, but in no more than 3 epochs of the day.
    EXPECT_LE(std::abs(count - reference), 1);
    if (count != reference) ++differing;
  }
  EXPECT_LE(differing, 3);
}

}  // namespace
}  // namespace qx
