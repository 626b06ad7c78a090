// Screen 3 as a whole: its layout, the clock fields, F3 save, F4 load, F8 log names, and the
// capture of the PC clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "clock_capture.h"
#include "datadisp_fixture.h"
#include "setup_format.h"
#include "setup_screen.h"

namespace qx::datadisp::testing {
namespace {

// Hemisphere letters are set as std::string values ("S"s): in optimised builds GCC 12 takes
// assigning a one-character literal to a std::string for an overlapping copy (-Wrestrict).
using namespace std::string_literals;

// Copies the clock fields, which capture_clock sets on every redraw.
void with_clock_of(const SetupValues& from, SetupValues& to) {
  // The source comes first and the target second. Tests call this before comparing whole
  // SetupValues, which would otherwise differ just because a redraw took the time.
  to.clock_hour = from.clock_hour;
  to.clock_minute = from.clock_minute;
  to.clock_second = from.clock_second;
  to.clock_day = from.clock_day;
  to.clock_month = from.clock_month;
  to.clock_year = from.clock_year;
}

// The fake logs are put in place by the constructor, before start() runs. Keys, frames and then()
// steps are queued and take effect in order during run(), so a test can still change setup() after
// show_setup_screen().
class SetupScreenTest : public DatadispFixture {
 protected:
  SetupScreenTest() : logs_(fake_logs()) {}
  void show_setup_screen() {
    start();
    // Keys count from 1 and screen indexes from 0, so "4" opens screen 3.
    type("4");
  }
  SetupValues& setup() { return context().setup; }
  FakeLogs& logs_;
};

TEST_F(SetupScreenTest, ShowsLabelsHelpLineAndValues) {
  show_setup_screen();
  // Half a degree is 30 minutes, so -0.5 shows as 0030.00 S and -122.5 as 12230.00 W; the sign
  // becomes the letter.
  setup().init_latitude = -0.5;
  setup().init_longitude = -122.5;
  setup().data_log_name = "oem3.log";
  setup().rate_81 = 1;
  setup().map_datum = 7;
  setup().position_format = 3;
  run();
  EXPECT_TRUE(shows(1, " --== SETUP VALUES ==-- ")) << row(1);
  EXPECT_TRUE(shows(25, " F1/Ctrl F2/Edit F3/Save F4/Retrieve F8/Advance F9/Swap F10/Exit "));
  EXPECT_EQ(text_at(4, 34, 13), "DISK DEFAULTS");
  EXPECT_EQ(trim_right(text_at(6, 2, 78)),
            "   DDMM.HH N/S    0030.00 S      MM/DD/YY  07/04/93         Type 81  1");
  EXPECT_EQ(trim_right(text_at(9, 2, 78)),
            "   ECEFX          0000000        DATUM     TOKYO            Type 84  0");
  EXPECT_EQ(trim_right(text_at(11, 2, 78)),
            "   ECEFZ          0000000        POS FMT   UTM/A");
  EXPECT_EQ(trim_right(text_at(20, 2, 78)),
            "   DATA LOG       oem3.log       STORE     NVRAM            FRC ALT  OFF");
  EXPECT_EQ(trim_right(text_at(22, 1, 79)),
            "\xBA         CHANGE FIELDS = \x18\x19\x1A\x1B   TOGGLES = PgUp/PgDn   ESC = End Edit");
  EXPECT_EQ(text_at(7, 20, 11), "12230.00 W ");
  EXPECT_EQ(text_at(7, 45, 8), "12:30:15");
  EXPECT_EQ(attr(6, 5), context().attr(3));
  EXPECT_EQ(attr(6, 20), context().attr(3));
}

TEST_F(SetupScreenTest, TheClockFieldsTickOnEachRedraw) {
  show_setup_screen();
  // The clock moves before the frame is handled, because the time is captured by the redraw that
  // the frame sets off.
  then([this] { clock().set(LocalTime{1993, 7, 4, 12, 31, 0}); });
  receive_later(make_frame(0x83, 74));  // the redraw trigger until a type 85 arrives
  run();
  EXPECT_EQ(text_at(7, 45, 8), "12:31:00");
}

// The year is shown as years since 1900 with at least two digits, so 1900 gives 00, 2000 gives 100
// and 2024 gives 124.
struct ClockCase {
  const char* legend;
  LocalTime pc;
  std::int16_t local_offset;  // quarter hours
  const char* date;           // MM/DD/YY as shown
  const char* time;
};

// The offset is subtracted: -20 quarters is -5 hours, so 21:30 on 31 December becomes 02:30 on 1
// January. The largest offset, 32767 quarters, is 341 days and 7:45 hours, or 491505 minutes, so
// the arithmetic needs more than 16 bits.
TEST_F(SetupScreenTest, CaptureTakesOffTheLocalOffsetAcrossDaysMonthsAndYears) {
  const ClockCase cases[] = {
      {"no offset", {1993, 7, 4, 12, 30, 15}, 0, "07/04/93", "12:30:15"},
      {"-5 h across New Year", {1993, 12, 31, 21, 30, 0}, -20, "01/01/94", "02:30:00"},
      {"+2 h back across a month end", {1994, 3, 1, 1, 0, 0}, 8, "02/28/94", "23:00:00"},
      {"+1 h back onto a leap day", {1996, 3, 1, 0, 30, 0}, 4, "02/29/96", "23:30:00"},
      {"1900 had no leap day", {1900, 3, 1, 0, 30, 0}, 4, "02/28/00", "23:30:00"},
      {"-5.5 h into 2000: year 100", {1999, 12, 31, 20, 0, 0}, -22, "01/01/100", "01:30:00"},
      {"-0.25 h", {2024, 2, 29, 23, 50, 0}, -1, "03/01/124", "00:05:00"},
      {"the largest offset, 341 days back", {1994, 1, 1, 0, 0, 0}, 32767, "01/24/93", "16:15:00"},
      {"the smallest offset, 341 days on", {1993, 1, 1, 0, 0, 0}, -32768, "12/08/93", "08:00:00"},
      {"a leap second is held at :59", {1998, 12, 31, 23, 59, 60}, 0, "12/31/98", "23:59:59"},
  };
  for (const ClockCase& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.clock().set(row.pc);
    rig.context().setup.local_offset = row.local_offset;
    rig.start();
    rig.type("4");
    rig.run();
    // Ten columns are read because a three-digit year makes the date nine characters long; the
    // trim removes the rest.
    EXPECT_EQ(trim_right(rig.text_at(6, 45, 10)), row.date);
    EXPECT_EQ(rig.text_at(7, 45, 8), row.time);
  }
}

TEST_F(SetupScreenTest, F3SavesAndF4RestoresEveryField) {
  show_setup_screen();
  SetupValues& v = setup();
  v.init_latitude = 37.752;
  v.init_longitude = -122.5;
  v.init_ecef_x = -2713002;
  v.init_hemisphere = "N"s;
  v.init_altitude = 120;
  v.rate_83 = 300;
  v.pdop_cutoff = 409;
  v.local_offset = -22;
  v.map_datum = 7;
  v.force_altitude = 1;
  v.raw_log_name = "raw4.log";
  v.data_log_name = "oem4.log";
  // This copy is taken before run(), since v refers to the live setup that the steps below wipe
  // and reload.
  const SetupValues saved = v;
  key(key::kF3);
  // Runs between the save and the load, so every value seen afterwards must come from the file.
  // The 14-character name fills its whole field, which makes the load blank out the tail.
  then([&v] { v = SetupValues{}; v.data_log_name = "abcdefghijklmn"; });
  key(key::kF4);
  run();
  const auto file = read_file("setup.dat");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size(), 81U + 9 + 9);
  EXPECT_EQ(std::string(file->begin() + 81, file->end()), "raw4.log\noem4.log\n");
  // The clock fields are taken again on each redraw, never loaded: 12:30:15 less -5.5 hours.
  EXPECT_EQ(v.clock_hour, 18);
  EXPECT_EQ(v.clock_second, 15);
  SetupValues expected = saved;
  with_clock_of(v, expected);
  EXPECT_EQ(v, expected);
  // The longer name shown before the load leaves no tail.
  EXPECT_EQ(text_at(20, 20, 14), "oem4.log      ");
  EXPECT_EQ(text_at(14, 45, 10), "4.09      ");
}

TEST_F(SetupScreenTest, StartUpLoadsTheFileAndAnEmptyRawNameStaysEmpty) {
  SetupValues v;
  v.rate_81 = 7;
  v.data_log_name = "oem9.log";
  // The file must exist before show_setup_screen() calls start(), because it is the start-up load
  // that is tested here; F4 is not pressed.
  write_file("setup.dat", setup_file_bytes(v));
  show_setup_screen();
  run();
  EXPECT_EQ(setup().rate_81, 7);
  EXPECT_EQ(setup().raw_log_name, "");
  EXPECT_EQ(setup().data_log_name, "oem9.log");
  EXPECT_EQ(text_at(20, 20, 8), "oem9.log");
}

TEST_F(SetupScreenTest, F4WithoutAUsableFileChangesNothing) {
  for (const bool short_file : {false, true}) {
    SCOPED_TRACE(short_file ? "a file of 80 bytes" : "no file");
    DatadispRig rig;
    rig.fake_logs();
    rig.start();
    // Written after start(), so that F4 is what meets the file. It is one byte short of the 81
    // needed, and the 0x11 filling would show up in a partial load: rate_81 would become 4369
    // instead of 5.
    if (short_file) rig.write_file("setup.dat", Bytes(80, 0x11));
    SetupValues& v = rig.context().setup;
    v.rate_81 = 5;
    v.data_log_name = "keep.log";
    const SetupValues before = v;
    rig.type("4");
    rig.key(key::kF4);
    rig.run();
    SetupValues after = v;
    with_clock_of(before, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(rig.text_at(20, 20, 8), "keep.log");
  }
}

bool dev_full_is_the_device() {
  // lstat does not follow links, so only the device node itself passes. st_rdev has a meaning only
  // for device files, hence the S_ISCHR check before the numbers are compared.
  struct stat st {};
  return ::lstat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         minor(st.st_rdev) == 7;
}

TEST_F(SetupScreenTest, F3OnAFullDeviceIsACriticalErrorAndKeepsTheOldFile) {
  if (!dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  write_file("setup.dat", Bytes{1, 2, 3});
  // The save writes to setup.dat.tmp first. Through this link the open succeeds but the data finds
  // no space, which is the failure that counts as a device error.
  std::filesystem::create_symlink("/dev/full", path("setup.dat.tmp"));
  logs_.data = LogState::on;
  show_setup_screen();
  key(key::kF3);
  run();
  EXPECT_EQ(logs_.device_errors, 1);
  EXPECT_EQ(logs_.data, LogState::error);
  EXPECT_EQ(read_file("setup.dat"), (Bytes{1, 2, 3}));
  // Checks that the save did not replace or remove the device while dealing with its temporary
  // name.
  EXPECT_TRUE(dev_full_is_the_device());
}

TEST_F(SetupScreenTest, F3ThatCannotCreateTheFileFailsQuietly) {
  // A directory under the temporary name makes the open itself fail. Unlike a full device, this
  // must leave the log state and the error count alone.
  std::filesystem::create_directory(path("setup.dat.tmp"));
  logs_.data = LogState::on;
  show_setup_screen();
  key(key::kF3);
  run();
  EXPECT_EQ(logs_.device_errors, 0);
  EXPECT_EQ(logs_.data, LogState::on);
  EXPECT_FALSE(read_file("setup.dat").has_value());
}

// The data name comes before the raw name here, the reverse of their order in the file and on the
// screen.
struct NamesCase {
  const char* legend;
  const char* data;
  const char* raw;
  const char* new_data;
  const char* new_raw;
};

// The data name is judged first: with no '.', a negative number or one past 99 it stops both
// names. A data name of another kind only stays itself, and the raw name still advances. A raw
// name that cannot advance never holds back the data name.
TEST(AdvanceLogNames, FollowsTheStopRules) {
  const NamesCase cases[] = {
      {"no number yet", "oem.log", "raw.log", "oem1.log", "raw1.log"},
      {"the next number", "oem7.log", "raw7.log", "oem8.log", "raw8.log"},
      {"99 goes on to 100", "oem99.log", "raw99.log", "oem100.log", "raw100.log"},
      {"past 99 both stay", "oem100.log", "raw3.log", "oem100.log", "raw3.log"},
      {"another data name stays, the raw name goes on", "mylog.txt", "raw3.log", "mylog.txt", "raw4.log"},
      {"a data name without '.' stops both", "mylog", "raw3.log", "mylog", "raw3.log"},
      {"an empty data name stops both", "", "raw3.log", "", "raw3.log"},
      {"letters after oem count as 0", "oemx.log", "rawy.log", "oem1.log", "raw1.log"},
      {"a negative number stops", "oem-2.log", "raw3.log", "oem-2.log", "raw3.log"},
      {"the extension becomes .log", "oem7.txt", "raw1.dat", "oem8.log", "raw2.log"},
      {"a raw name past 99 stays alone", "oem5.log", "raw100.log", "oem6.log", "raw100.log"},
      {"a raw name without '.' stays alone", "oem5.log", "rawlog", "oem6.log", "rawlog"},
      {"a raw name of another kind stays", "oem5.log", "my.raw", "oem6.log", "my.raw"},
      {"a huge number stops", "oem99999999999999999999.log", "raw1.log", "oem99999999999999999999.log",
       "raw1.log"},
  };
  for (const NamesCase& row : cases) {
    SCOPED_TRACE(row.legend);
    SetupValues v;
    v.data_log_name = row.data;
    v.raw_log_name = row.raw;
    const bool changed = advance_log_names(v);
    EXPECT_EQ(v.data_log_name, row.new_data);
    EXPECT_EQ(v.raw_log_name, row.new_raw);
    // The result must be true when at least one name differs. The std::string conversion makes
    // this compare text and not pointers.
    EXPECT_EQ(changed, std::string(row.data) != row.new_data || std::string(row.raw) != row.new_raw);
  }
}

TEST_F(SetupScreenTest, F8ShowsTheNewNamesWithoutTheOldTailAndReopensTheLogs) {
  show_setup_screen();
  setup().data_log_name = "oem99.log";
  setup().raw_log_name = "raw.log";
  then([this] { EXPECT_EQ(text_at(19, 20, 14), "raw.log       "); });
  key(key::kF8);
  then([this] {
    EXPECT_EQ(text_at(19, 20, 14), "raw1.log      ");
    EXPECT_EQ(text_at(20, 20, 14), "oem100.log    ");
    EXPECT_EQ(logs_.renames, 1);
  });
  // 100 is past the last number that advances, so the second F8 must change neither name and the
  // rename count stays at 1.
  then([this] { setup().data_log_name = "oem100.log"; setup().raw_log_name = "x"; });
  key(key::kF8);  // nothing changes: no reopening
  run();
  EXPECT_EQ(logs_.renames, 1);
  EXPECT_EQ(setup().data_log_name, "oem100.log");
}

}  // namespace
}  // namespace qx::datadisp::testing
