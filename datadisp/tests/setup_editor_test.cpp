// The setup editor (F2 on screen 3) and the field editor under it, driven key by key through
// the program on the memory console.
#include <gtest/gtest.h>

#include <cmath>

#include "datadisp_fixture.h"
#include "setup_screen.h"

namespace qx::datadisp::testing {
namespace {

// Hemisphere letters are set as std::string values ("S"s): in optimised builds GCC 12 takes
// assigning a one-character literal to a std::string for an overlapping copy (-Wrestrict).
using namespace std::string_literals;

// Keys and then() steps queue up in one script that run() plays in order, so a check inside then()
// sees the screen between two keys and a check after run() sees the end.
class SetupEditorTest : public DatadispFixture {
 protected:
  // The fake logs go in here, before any test calls start().
  SetupEditorTest() { fake_logs(); }
  // Screen 3 shown and F2 pressed; the keys that follow go to the editor.
  void open_editor() {
    // Tests that need preset values call start() themselves, set them and then come here; this
    // second start() has to leave them alone, and they must be in place before F2 opens the
    // editor.
    start();
    type("4");
    key(key::kF2);
  }
  SetupValues& setup() { return context().setup; }
  // The value area of field `index` as shown (its padded width).
  std::string shown(int index) {
    // The width comes from the field's own place, so expected texts carry the padding: 14
    // characters for the latitude, 10 for PDOP, 9 for Type 81.
    const SetupFieldPlace& p = setup_field_place(index);
    return text_at(p.value_row, p.value_col, static_cast<std::size_t>(p.area));
  }
  // The cursor sits on the value of the field the editor waits in.
  int cursor_field() {
    // Compares with the first character of each value, so it gives -1 while the cursor stands
    // inside an entry.
    for (int i = 0; i < kSetupFieldCount; ++i) {
      const SetupFieldPlace& p = setup_field_place(i);
      if (console().cursor_row() == p.value_row && console().cursor_col() == p.value_col) return i;
    }
    return -1;
  }
};

TEST_F(SetupEditorTest, LatitudeAndLongitudeGiveTheEcefAndUtmForms) {
  open_editor();
  // Degrees and minutes run together: 3745.12 N is 37 + 45.12 / 60 = 37.752, and 12230.00 W is
  // -(122 + 30 / 60) = -122.5. The second Enter, on the longitude, works out the other forms from
  // both.
  type("3745.12 N\r12230.00 W\r");
  key(key::kEsc);
  run();
  EXPECT_NEAR(setup().init_latitude, 37.752, 1e-12);
  EXPECT_EQ(setup().init_longitude, -122.5);
  EXPECT_EQ(setup().init_ecef_x, -2713002);
  EXPECT_EQ(setup().init_ecef_y, -4258561);
  EXPECT_EQ(setup().init_ecef_z, 3883716);
  EXPECT_EQ(setup().init_zone, 10);
  EXPECT_EQ(setup().init_hemisphere, "N");
  EXPECT_EQ(setup().init_easting, 544046);
  EXPECT_EQ(setup().init_northing, 4178417);
  EXPECT_EQ(shown(0), "3745.12 N     ");
  EXPECT_EQ(shown(1), "12230.00 W    ");
  EXPECT_EQ(shown(2), "-2713002      ");
  EXPECT_EQ(shown(3), "-4258561      ");
  EXPECT_EQ(shown(4), "3883716       ");
  EXPECT_EQ(shown(5), "4178417       ");
  EXPECT_EQ(shown(7), "10            ");
  EXPECT_EQ(shown(9), "N             ");
  EXPECT_FALSE(console().cursor_shown()) << "Esc hides the cursor";
}

TEST_F(SetupEditorTest, EnterAloneOnTheLongitudeRecomputesAndElsewhereOnlyMovesOn) {
  start();
  setup().init_latitude = 37.752;
  setup().init_longitude = -122.5;
  // A value that the conversion of this position does not give, so it shows whether the forms were
  // computed.
  setup().init_ecef_x = 1;
  open_editor();
  type("\r");  // latitude: on to the longitude, nothing computed
  then([this] { EXPECT_EQ(setup().init_ecef_x, 1); });
  type("\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_ecef_x, -2713002);
  EXPECT_EQ(setup().init_northing, 4178417);
}

TEST_F(SetupEditorTest, EcefAndUtmEntriesLeaveLatitudeAndLongitudeAlone) {
  start();
  setup().init_latitude = 37.752;
  setup().init_longitude = -122.5;
  open_editor();
  // Two steps down lead to ECEFX, field 2. Each Enter moves on by one, so the six entries fill
  // fields 2 to 7, northing before easting.
  keys({key::kDown, key::kDown});
  type("-100\r200\r300\r400\r500\r33\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_ecef_x, -100);
  EXPECT_EQ(setup().init_ecef_z, 300);
  EXPECT_EQ(setup().init_northing, 400);
  EXPECT_EQ(setup().init_easting, 500);
  EXPECT_EQ(setup().init_zone, 33);
  EXPECT_NEAR(setup().init_latitude, 37.752, 1e-12);
  EXPECT_EQ(setup().init_longitude, -122.5);
  // Zeros pad to seven characters with the sign counted, so -100 shows as -000100; longer values
  // take the room they need.
  EXPECT_EQ(shown(2), "-000100       ");
}

struct EntryCase {
  const char* legend;
  int field;
  const char* typed;  // followed by Enter
  std::function<bool(const SetupValues&)> holds;
  const char* shows;  // the field's padded text afterwards (nullptr: not checked)
};

TEST_F(SetupEditorTest, TypedEntriesAreReadAsTheirFieldSays) {
  const auto lat = [](double d) { return [d](const SetupValues& v) { return std::fabs(v.init_latitude - d) < 1e-9; }; };
  // PDOP is kept in hundredths and cut, not rounded: 4.1 * 100 falls just below 410 in binary, so
  // 409 is held. The offset is kept in quarter hours: -5.6 * 4 = -22.4 is cut to -22 and shows as
  // -5.50.
  const EntryCase cases[] = {
      {"PDOP 4.1 is held as 409", 17, "4.1", [](const SetupValues& v) { return v.pdop_cutoff == 409; }, "4.09      "},
      {"PDOP 6 is held as 600", 17, "6", [](const SetupValues& v) { return v.pdop_cutoff == 600; }, "6.00      "},
      {"LOC OFF -5.6 is held as -22", 18, "-5.6", [](const SetupValues& v) { return v.local_offset == -22; }, "-5.50     "},
      {"PDOP that does not read keeps its value", 17, "x", [](const SetupValues& v) { return v.pdop_cutoff == 250; }, "2.50      "},
      {"HEMI south", 9, "south", [](const SetupValues& v) { return v.init_hemisphere == "S"; }, "S             "},
      {"HEMI north", 9, "N", [](const SetupValues& v) { return v.init_hemisphere == "N"; }, nullptr},
      {"HEMI x empties it", 9, "x", [](const SetupValues& v) { return v.init_hemisphere.empty(); }, "              "},
      {"a rate of 300 is kept as typed", 22, "300", [](const SetupValues& v) { return v.rate_81 == 300; }, "300      "},
      {"a mask of 100 is kept as typed", 20, "100", [](const SetupValues& v) { return v.mask_angle == 100; }, "100       "},
      {"an integer that does not read keeps its value", 19, "abc", [](const SetupValues& v) { return v.min_signal == 5; }, "5         "},
      {"leading digits are read", 19, " -12xyz", [](const SetupValues& v) { return v.min_signal == -12; }, nullptr},
      {"a 16-bit field saturates", 19, "99999", [](const SetupValues& v) { return v.min_signal == 32767; }, nullptr},
      {"a 32-bit field saturates", 8, "99999999999", [](const SetupValues& v) { return v.init_altitude == 2147483647; }, "2147483647    "},
      {"the first word is the name", 10, "  my.log extra", [](const SetupValues& v) { return v.raw_log_name == "my.log"; }, "my.log        "},
      {"blanks are no name", 11, "   ", [](const SetupValues& v) { return v.data_log_name == "oem1.log"; }, nullptr},
      {"a 14-character name shows whole", 11, "abcdefghij.log", [](const SetupValues& v) { return v.data_log_name == "abcdefghij.log"; }, "abcdefghij.log"},
      {"a latitude without its letter is refused", 0, "3745.12", lat(10.5), nullptr},
      {"a latitude past 90 degrees is refused", 0, "9100.00 N", lat(10.5), nullptr},
      {"a southern latitude", 0, "0030.00 s", lat(-0.5), "0030.00 S     "},
      {"the date is accepted and the clock shows again", 12, "01/01/01",
       [](const SetupValues& v) { return v.clock_month == 7 && v.clock_day == 4; }, "07/04/93  "},
  };
  for (const EntryCase& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    SetupValues& v = rig.context().setup;
    // Known values to fall back on: a row whose entry is refused expects to find them unchanged.
    v.pdop_cutoff = 250;
    v.min_signal = 5;
    v.init_latitude = 10.5;
    v.init_hemisphere = "N"s;
    v.data_log_name = "oem1.log";
    rig.type("4");
    rig.key(key::kF2);
    for (int i = 0; i < row.field; ++i) rig.key(key::kDown);
    rig.type(std::string(row.typed) + "\r");
    rig.key(key::kEsc);
    rig.run();
    EXPECT_TRUE(row.holds(v));
    if (row.shows != nullptr) {
      const SetupFieldPlace& p = setup_field_place(row.field);
      EXPECT_EQ(rig.text_at(p.value_row, p.value_col, static_cast<std::size_t>(p.area)), row.shows);
    }
  }
}

TEST_F(SetupEditorTest, ALongitudeOutsideTheWorldKeepsEveryPositionForm) {
  start();
  setup().init_latitude = 37.752;
  setup().init_longitude = -122.5;
  setup().init_zone = 10;
  setup().init_ecef_x = -2713002;
  open_editor();
  key(key::kDown);
  // 999 degrees is refused, so neither the longitude nor the forms derived from it change.
  type("99900.00 E\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_longitude, -122.5);
  EXPECT_EQ(setup().init_zone, 10);
  EXPECT_EQ(setup().init_ecef_x, -2713002);
}

TEST_F(SetupEditorTest, AnEntryIsOnlyWhatWasTypedThisTime) {
  open_editor();
  key(key::kDown);
  type("12230.00 W\r");  // a longer entry first
  // Enter on the longitude went on to field 2, hence two steps up to the latitude.
  keys({key::kUp, key::kUp});
  type("3745.1 N\r");
  key(key::kEsc);
  run();
  // The digits after the point count hundredths of a minute: a lone 1 is 0.01 minute, or 1 / 6000
  // degree. Characters left over from the longer entry must not get into the reading.
  EXPECT_NEAR(setup().init_latitude, 37.0 + 45.0 / 60.0 + 1.0 / 6000.0, 1e-12);
}

struct MoveCase {
  const char* legend;
  int from;
  std::uint16_t key;
  int to;
};

TEST_F(SetupEditorTest, ArrowsAndPagesMoveBetweenFields) {
  // Right adds 10 to the index, as 0 to 10, and goes back 20 from the last column, as 22 to 2.
  // Left does the reverse, 14 to 4 and 0 to 20. Up and Down wrap between 0 and 32.
  const MoveCase cases[] = {
      {"Right from the latitude to RAW LOG", 0, key::kRight, 10},
      {"Right from DATUM to Type 83", 14, key::kRight, 24},
      {"Right from Type 81 back to ECEFX", 22, key::kRight, 2},
      {"Left from the latitude to STORE", 0, key::kLeft, 20},
      {"Left from DATUM to EAST", 14, key::kLeft, 4},
      {"Left from Type 81 to MM/DD/YY", 22, key::kLeft, 12},
      {"Up from the latitude to FRC ALT", 0, key::kUp, 32},
      {"Down from FRC ALT to the latitude", 32, key::kDown, 0},
      {"PgDn on a number field moves on", 2, key::kPgDn, 3},
      {"PgUp on a number field moves on", 5, key::kPgUp, 6},
      {"PgUp on a toggle stays", 15, key::kPgUp, 15},
      {"Tab stays", 3, key::kTab, 3},
      {"a function key stays", 3, key::kF5, 3},
  };
  for (const MoveCase& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    rig.type("4");
    rig.key(key::kF2);
    for (int i = 0; i < row.from; ++i) rig.key(key::kDown);
    rig.key(row.key);
    rig.run();  // the script ends while the editor waits in the field it moved to
    const SetupFieldPlace& p = setup_field_place(row.to);
    EXPECT_EQ(rig.console().cursor_row(), p.value_row);
    EXPECT_EQ(rig.console().cursor_col(), p.value_col);
    EXPECT_TRUE(rig.console().cursor_shown());
  }
}

TEST_F(SetupEditorTest, EnterMovesOnAndWrapsAfterTheLastField) {
  open_editor();
  // Up from field 0 wraps to the last field, so the Enter has to wrap to field 0 again.
  key(key::kUp);  // FRC ALT
  type("\r");
  run();
  EXPECT_EQ(cursor_field(), 0);
}

TEST_F(SetupEditorTest, TogglesStepThroughTheirTablesWithWrap) {
  start();
  // 7 is the last entry of the table: PgUp wraps it to 0, and PgDn goes back to 7 and then to 6.
  setup().map_datum = 7;
  open_editor();
  for (int i = 0; i < 14; ++i) key(key::kDown);
  key(key::kPgUp);
  then([this] {
    EXPECT_EQ(setup().map_datum, 0);
    EXPECT_EQ(shown(14), "WGS-84    ");
  });
  key(key::kPgDn);
  then([this] {
    EXPECT_EQ(setup().map_datum, 7);
    EXPECT_EQ(shown(14), "TOKYO     ");
  });
  key(key::kPgDn);
  type("3\r");  // typed text on a toggle does nothing and stays
  run();
  EXPECT_EQ(setup().map_datum, 6);
  EXPECT_EQ(shown(14), "ALASKAN   ");
  EXPECT_EQ(cursor_field(), 14);
}

TEST_F(SetupEditorTest, AnOptionOutsideItsTableShowsBlanksAndPagesToTheFirst) {
  start();
  // Both values lie past the end of their tables; they show as blanks of the field's width.
  setup().position_format = 9;
  setup().velocity_units = 400;
  open_editor();
  then([this] { EXPECT_EQ(shown(15), "          "); });
  for (int i = 0; i < 15; ++i) key(key::kDown);
  // From such a value PgDn goes to entry 0, not to a neighbour of 9.
  key(key::kPgDn);
  run();
  EXPECT_EQ(setup().position_format, 0);
  EXPECT_EQ(shown(15), "L/L/AM    ");
  EXPECT_EQ(shown(28), "         ");
}

TEST_F(SetupEditorTest, TheFifteenthCharacterStartsTheFieldOver) {
  open_editor();
  keys({key::kDown, key::kDown});  // ECEFX at row 9, column 20
  type("12345678901234");
  then([this] { EXPECT_EQ(text_at(9, 20, 15), "12345678901234 "); });
  // The character that no longer fits is dropped together with the entry, so the 77 typed next is
  // read as 77 and not 577.
  type("5");
  then([this] {
    EXPECT_EQ(text_at(9, 20, 15), "               ");
    EXPECT_EQ(console().cursor_col(), 20);
  });
  type("77\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_ecef_x, 77);
}

TEST_F(SetupEditorTest, TheThirdColumnStaysClearOfTheFrame) {
  open_editor();
  for (int i = 0; i < 22; ++i) key(key::kDown);  // Type 81 at row 6, column 71
  // Eight characters take columns 71 to 78, a blank stays at 79, and the frame's double bar, 0xBA,
  // stands at 80.
  type("12345678");
  then([this] { EXPECT_EQ(text_at(6, 71, 10), std::string("12345678 ") + '\xBA'); });
  type("9");  // the ninth starts over; the frame at column 80 is never written
  then([this] { EXPECT_EQ(text_at(6, 71, 10), std::string("         ") + '\xBA'); });
  type("12\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().rate_81, 12);
}

TEST_F(SetupEditorTest, BackspaceStepsBackAndTheNextCharacterOverwrites) {
  open_editor();
  keys({key::kDown, key::kDown});
  type("123");
  // Erases the 3 and the 2 and leaves the cursor at column 21, right after the 1 at column 20.
  keys({key::kBackspace, key::kBackspace});
  then([this] {
    EXPECT_EQ(text_at(9, 20, 3), "1  ");
    EXPECT_EQ(console().cursor_col(), 21);
  });
  // The entry is now 19; two backspaces empty it and the third finds nothing to take, so 45 is
  // read alone.
  type("9");
  keys({key::kBackspace, key::kBackspace, key::kBackspace});  // the third does nothing
  type("45\r");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_ecef_x, 45);
}

TEST_F(SetupEditorTest, EscInTheMiddleOfAnEntryKeepsTheField) {
  start();
  setup().init_ecef_x = 1234;
  open_editor();
  keys({key::kDown, key::kDown});
  // Without Enter nothing is stored: Esc throws the digits away and shows the old 1234 again,
  // padded with zeros.
  type("99999999");
  key(key::kEsc);
  run();
  EXPECT_EQ(setup().init_ecef_x, 1234);
  EXPECT_EQ(shown(2), "0001234       ");
  EXPECT_FALSE(console().cursor_shown());
}

TEST_F(SetupEditorTest, TheFieldsAreBlankedAsTheyAreWritten) {
  start();
  // The smallest int, written as a subtraction because 2147483648 does not fit an int. Its eleven
  // characters fill more of the field than the value typed over it.
  setup().init_ecef_x = -2147483647 - 1;
  setup().raw_log_name = "abcdefghij.log";
  open_editor();
  then([this] { EXPECT_EQ(shown(2), "-2147483648   "); });
  keys({key::kDown, key::kDown});
  type("5\r");
  // Enter moved on to field 3, so seven steps reach field 10.
  for (int i = 0; i < 7; ++i) key(key::kDown);  // RAW LOG
  type("a.b\r");
  key(key::kEsc);
  run();
  // A shorter value must wipe the tail of the longer one: 0000005 is seven characters over the
  // former eleven, and a.b three over fourteen.
  EXPECT_EQ(shown(2), "0000005       ");
  EXPECT_EQ(shown(10), "a.b           ");
}

}  // namespace
}  // namespace qx::datadisp::testing
