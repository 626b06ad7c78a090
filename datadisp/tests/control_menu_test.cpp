// The CONTROLS menu (F1): the pick, the entry boxes and the commands they send, with the values
// of the setup values, on the memory console and the fake port.
#include <gtest/gtest.h>

#include <cerrno>

#include "datadisp_fixture.h"

namespace qx::datadisp::testing {
namespace {

// Hemisphere letters are set as std::string values ("S"s): in optimised builds GCC 12 takes
// assigning a one-character literal to a std::string for an overlapping copy (-Wrestrict).
using namespace std::string_literals;

// Keys and then() actions are only queued here; run() plays them in order, so a check placed in
// then() sees the screen between two keys. Tests that loop over cases build a fresh DatadispRig
// for each one, so windows, sent bytes and setup values don't carry over, and the fixture's own
// program stays unstarted there.
class ControlMenuTest : public DatadispFixture {
 protected:
  // Started, the start-up requests forgotten, the menu opened.
  void open_menu() {
    // start() has to come before clear_sent(), or the start-up requests would turn up in
    // sent_hex(). F1 is merely queued, so the menu is not open until run() reaches it.
    start();
    clear_sent();
    key(key::kF1);
  }
  // A reference into the running program's values. Changes made after open_menu() but before run()
  // still count, because the queued keys have not been handled yet.
  SetupValues& setup() { return context().setup; }
};

// The type and length of each frame sent, in order: "03/20 04/16".
std::string frames_of(const std::vector<std::uint8_t>& bytes) {
  // Walks the frames by their own length field, bytes 2 and 3 high byte first. That field leaves
  // out the two leading bytes and itself, hence the 4 added: 00 10 gives 16 + 4 = 20, shown as
  // "03/20" for type 03. The type is in hex, the length in decimal. The total is at least 4, so
  // the walk moves on each time, and the loop condition keeps the read of byte 4 inside the
  // buffer.
  std::string out;
  for (std::size_t at = 0; at + 4 < bytes.size();) {
    const std::size_t total = (bytes[at + 2] << 8 | bytes[at + 3]) + 4U;
    if (!out.empty()) out += ' ';
    out += hex_of(bytes[at + 4], 2) + "/" + std::to_string(total);
    at += total;
  }
  return out;
}

TEST_F(ControlMenuTest, TheMenuWindowItsItemsAndTheHighlight) {
  open_menu();
  key(key::kDown);
  // Runs after Down and before the Esc queued below, while the menu is still open. Item 1 is on
  // row 9 and item 2 on row 10, so one Down moves attribute 5 to row 10 and row 9 goes back to
  // attribute 2.
  then([this] {
    EXPECT_EQ(text_at(8, 29, 25), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD CONTROLS \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(text_at(16, 34, 14), " ESC To Abort ");
    EXPECT_EQ(text_at(9, 30, 22), "  1 - MESSAGE REQUEST ");
    EXPECT_EQ(text_at(15, 30, 17), "  7 - COLD START ");
    EXPECT_EQ(attr(9, 31), context().attr(2));
    EXPECT_EQ(attr(10, 31), context().attr(5)) << "Down moved the highlight";
    EXPECT_EQ(attr(8, 29), context().attr(8));
    EXPECT_FALSE(console().cursor_shown());
  });
  key(key::kEsc);
  run();
  EXPECT_EQ(sent_hex(), "");
  EXPECT_FALSE(shows(9, "MESSAGE REQUEST")) << "the menu is closed";
}

TEST_F(ControlMenuTest, EightNineAndEscCloseTheMenuAndSendNothing) {
  for (const std::uint16_t pick : {pc_key_for_char('8'), pc_key_for_char('9'), key::kEsc}) {
    SCOPED_TRACE(pick);
    DatadispRig rig;
    rig.start();
    // Taken before F1, as the picture the closed menu must give back. The menu covers rows 8 to
    // 16, so the comparison skips 7 rows and takes 9, at 81 characters a row in the text of
    // rows().
    const std::string screen = rig.rows(1, 25);
    rig.clear_sent();
    rig.key(key::kF1);
    rig.key(pick);
    rig.run();
    EXPECT_EQ(rig.sent_hex(), "");
    EXPECT_EQ(rig.context().windows.open_windows(), 1);
    EXPECT_EQ(rig.rows(8, 16), screen.substr(7 * 81, 9 * 81));
  }
}

TEST_F(ControlMenuTest, MessageRequestInTwoBoxesOneAfterTheOther) {
  open_menu();
  type("1");
  then([this] {
    EXPECT_EQ(text_at(15, 32, 6), "TYPE =");
    EXPECT_EQ(text_at(14, 30, 1), "\xC9");
    EXPECT_EQ(console().cursor_col(), 41);
    EXPECT_TRUE(console().cursor_shown());
  });
  type("85\r");
  then([this] {
    EXPECT_EQ(text_at(15, 32, 10), "SUB-TYPE =");
    EXPECT_EQ(trim_right(text_at(15, 43, 6)), "") << "a new window, the first field gone";
    EXPECT_EQ(console().cursor_col(), 44);
    // One window was open before the menu, so 2 means that window plus the SUB-TYPE box: the menu
    // and the TYPE box are both gone by now.
    EXPECT_EQ(context().windows.open_windows(), 2);
  });
  type("1\r");
  run();
  // Length 00 06 counts from the type 02 to the closing 0A. The byte before 0A is the exclusive or
  // of everything from the length on: 06 ^ 02 ^ 85 ^ 01 = 80.
  EXPECT_EQ(sent_hex(), "24 24 00 06 02 00 85 01 80 0A");
  EXPECT_EQ(context().windows.open_windows(), 1);
  EXPECT_FALSE(console().cursor_shown());
}

// The keys are those pressed after the item's digit. An empty sent string means that no byte may
// go out.
struct BoxCase {
  const char* legend;
  char item;
  std::vector<std::uint16_t> keys;
  const char* sent;
};

TEST_F(ControlMenuTest, EntryBoxesReadTheirFieldsOrSendNothing) {
  const auto text = [](const std::string& s) { return pc_keys_for_text(s); };
  // Appends key codes that cannot be written as text, such as Esc or Up, to typed keys. The vector
  // is taken by value, so the caller's list is left as it was.
  const auto with = [](std::vector<std::uint16_t> a, std::initializer_list<std::uint16_t> b) {
    a.insert(a.end(), b);
    return a;
  };
  // Values are cut to the width of their field: -1 becomes FF, -150 becomes FF 6A, and 70000
  // (0x11170) becomes 11 70. In the altitude frames the byte before the altitude is 01 for feet
  // and 00 for metres. Where the type is refused, as in "\r1\r", the remaining keys are played
  // with no box open and must not send anything either.
  const BoxCase cases[] = {
      {"hexadecimal type and sub-type", '1', text("86\r1\r"), "24 24 00 06 02 00 86 01 83 0A"},
      {"only the low byte of the type is sent", '1', text("-1\r1\r"), "24 24 00 06 02 00 FF 01 FA 0A"},
      {"Enter alone in the type sends nothing", '1', text("\r1\r"), ""},
      {"no hexadecimal digits send nothing", '1', text("zz\r1\r"), ""},
      {"Esc in the type", '1', {key::kEsc}, ""},
      {"a function key in the type abandons the box", '1', with({key::kF3}, {}), ""},
      {"Esc in the sub-type", '1', with(text("85\r"), {key::kEsc}), ""},
      {"Enter alone in the sub-type sends nothing", '1', text("85\r\r"), ""},
      {"-150 and f: feet, 0xFF6A", '4', text("-150\rf\r"), "24 24 00 06 05 01 FF 6A 97 0A"},
      {"M is metres", '4', text("-150\rM\r"), "24 24 00 06 05 00 FF 6A 96 0A"},
      {"Enter alone in the unit is metres", '4', text("-150\r\r"), "24 24 00 06 05 00 FF 6A 96 0A"},
      {"another letter is metres", '4', text("-150\rx\r"), "24 24 00 06 05 00 FF 6A 96 0A"},
      {"the low 16 bits of the altitude", '4', text("70000\rf\r"), "24 24 00 06 05 01 11 70 63 0A"},
      {"no number in the altitude", '4', text("ft\rf\r"), ""},
      {"Esc in the unit", '4', with(text("100\r"), {key::kEsc}), ""},
      {"a cursor key in the unit", '4', with(text("100\r"), {key::kUp}), ""},
      {"restart RAM and NVRAM", '6', text("2\r"), "24 24 00 04 06 02 00 0A"},
      {"restart RAM only", '6', text("1\r"), "24 24 00 04 06 01 03 0A"},
      {"Esc at SUB-TYPE = in the restart box", '6', {key::kEsc}, ""},
      {"Enter alone in the restart box", '6', text("\r"), ""},
  };
  for (const BoxCase& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    rig.clear_sent();
    rig.key(key::kF1);
    rig.type(std::string(1, row.item));
    for (std::uint16_t k : row.keys) rig.key(k);
    rig.run();
    EXPECT_EQ(rig.sent_hex(), row.sent);
    // Holds for sent and abandoned entries alike: the menu and its boxes are closed, and the
    // window that was open before F1 remains.
    EXPECT_EQ(rig.context().windows.open_windows(), 1);
  }
}

TEST_F(ControlMenuTest, NoSecondWindowAfterAnAbandonedFirstField) {
  open_menu();
  type("1\r");
  // Queued after the Enter that leaves TYPE empty, at the moment when a SUB-TYPE box would be on
  // the screen.
  then([this] {
    EXPECT_EQ(context().windows.open_windows(), 1);
    EXPECT_FALSE(shows(15, "SUB-TYPE"));
  });
  run();
}

struct PickCase {
  const char* legend;
  std::vector<std::uint16_t> keys;
  const char* frames;  // type/length of each frame sent
};

TEST_F(ControlMenuTest, ArrowsSpaceAndEnterPickWithWrap) {
  // The highlight moves over the seven items shown and wraps at both ends. Up, Down, Down goes 1
  // to 7, 7 to 1, 1 to 2, so Enter sends the position frame 03/20. The first case needs the Esc to
  // leave the box that Enter opened.
  const PickCase cases[] = {
      {"Enter picks the first item", {key::kEnter, key::kEsc}, ""},
      {"Down twice: INITALIZE TIME", {key::kDown, key::kDown, key::kEnter}, "04/16"},
      {"space steps on: INITALIZE POS", {pc_key_for_char(' '), key::kEnter}, "03/20"},
      {"Up from the first wraps to COLD START", {key::kUp, key::kEnter}, "03/20 04/16 01/24"},
      {"Down past the last wraps to the first", {key::kUp, key::kDown, key::kDown, key::kEnter}, "03/20"},
      {"other keys do nothing", {pc_key_for_char('x'), key::kF5, key::kDown, key::kEnter}, "03/20"},
      {"digits pick at once", {pc_key_for_char('5')}, "01/24"},
      {"cold start: position, time, setup", {pc_key_for_char('7')}, "03/20 04/16 01/24"},
  };
  for (const PickCase& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    rig.clear_sent();
    rig.key(key::kF1);
    for (std::uint16_t k : row.keys) rig.key(k);
    rig.run();
    EXPECT_EQ(frames_of(rig.sent()), row.frames);
  }
}

TEST_F(ControlMenuTest, InitializeTimeTakesTheClockLessTheOffsetAcrossTheYear) {
  // The offset counts quarter hours and is subtracted: -20 is -5 hours, so 21:30 on 31 December
  // becomes 02:30 on 1 January. The year goes out as 07 CA (1994), which shows that day, month and
  // year all carry over.
  clock().set(LocalTime{1993, 12, 31, 21, 30, 0});
  open_menu();
  setup().local_offset = -20;
  type("3");
  run();
  EXPECT_EQ(sent_hex(), "24 24 00 0C 04 00 07 CA 01 01 02 1E 00 00 D9 0A");  // 1994-01-01 02:30:00
}

TEST_F(ControlMenuTest, InitializePositionByFormat) {
  struct Case {
    const char* legend;
    std::function<void(SetupValues&)> set;
    const char* sent;
  };
  // Degrees are scaled by 10,000,000 and cut: 10.00000006 gives 100000000.6, sent as 05 F5 E1 00,
  // and -0.00000005 gives -0.5, sent as 0. Formats 0 and 1 both send the altitude 101 (65)
  // unconverted; only the format byte differs, and with it the check byte. In UTM the altitude -5
  // is FF FB, zone 31 is 1F, and the hemisphere byte is FF for south and 00 for north.
  const Case cases[] = {
      {"degrees cut toward zero, not rounded",
       [](SetupValues& v) { v.position_format = 0; v.init_latitude = 10.00000006; v.init_longitude = -0.00000005; v.init_altitude = 101; },
       "24 24 00 10 03 00 05 F5 E1 00 00 00 00 00 00 00 00 65 67 0A"},
      {"format 1 the same, altitude in feet",
       [](SetupValues& v) { v.position_format = 1; v.init_latitude = 10.00000006; v.init_longitude = -0.00000005; v.init_altitude = 101; },
       "24 24 00 10 03 01 05 F5 E1 00 00 00 00 00 00 00 00 65 66 0A"},
      {"ECEF", [](SetupValues& v) { v.position_format = 2; v.init_ecef_x = 1; v.init_ecef_y = -1; v.init_ecef_z = 256; },
       "24 24 00 10 03 02 00 00 00 01 FF FF FF FF 00 00 01 00 11 0A"},
      {"UTM south",
       [](SetupValues& v) { v.position_format = 3; v.init_northing = 4500000; v.init_easting = 500000; v.init_altitude = -5; v.init_zone = 31; v.init_hemisphere = "S"s; },
       "24 24 00 10 03 03 00 44 AA 20 00 07 A1 20 FF FB 1F FF BC 0A"},
      {"UTM north",
       [](SetupValues& v) { v.position_format = 3; v.init_northing = 4500000; v.init_easting = 500000; v.init_altitude = -5; v.init_zone = 31; v.init_hemisphere = "N"s; },
       "24 24 00 10 03 03 00 44 AA 20 00 07 A1 20 FF FB 1F 00 43 0A"},
      {"a format outside the table sends nothing", [](SetupValues& v) { v.position_format = 4; }, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    rig.clear_sent();
    row.set(rig.context().setup);
    rig.key(key::kF1);
    rig.type("2");
    rig.run();
    EXPECT_EQ(rig.sent_hex(), row.sent);
  }
}

TEST_F(ControlMenuTest, SendSetupTakesTheLowBytesOfTheSetupValues) {
  open_menu();
  // Distinct values show where each one lands. The PDOP cutoff takes two bytes, 1200 being 04 B0;
  // the others here fit in one, with the offset -4 as FC. dead_reckoning is a bit in the last byte
  // before the check byte, giving 04.
  SetupValues& v = setup();
  v.rate_81 = 1;
  v.rate_82 = 1;
  v.rate_83 = 5;
  v.pdop_cutoff = 1200;
  v.mask_angle = 10;
  v.local_offset = -4;
  v.velocity_units = 3;
  v.dead_reckoning = 1;
  type("5");
  run();
  EXPECT_EQ(sent_hex(), "24 24 00 14 01 00 01 01 05 00 04 B0 0A 00 00 FC 00 00 00 03 00 04 55 0A");
}

TEST_F(ControlMenuTest, SendSetupSendsTheLowByteOfA300SecondRate) {
  open_menu();
  setup().rate_81 = 300;
  setup().setup_store = 1;
  setup().local_offset = -96;
  setup().magnetic_heading = 3;  // damaged: only its own bit is sent
  setup().force_altitude = 1;
  type("5");
  run();
  // Stops the test on a wrong size, since the lines below index into the frame. 300 is 0x12C and
  // leaves 2C; -96 becomes A0. Byte 21 is 09, one bit each for magnetic_heading and
  // force_altitude, so the extra bit of the 3 must not spill into it.
  ASSERT_EQ(sent().size(), 24U);
  EXPECT_EQ(sent()[5], 0x01);
  EXPECT_EQ(sent()[6], 0x2C);
  EXPECT_EQ(sent()[15], 0xA0);
  EXPECT_EQ(sent()[21], 0x09);
}

// The menu's commands reach the traffic indicator on the setup screen and the setup copies
// screen only; elsewhere (the configure data log screen among them) they show nothing.
TEST_F(ControlMenuTest, CommandsAreShownAsSentOnTheSetupScreensOnly) {
  struct Case {
    char screen;
    std::string keys;
    Events shown;
  };
  const Case cases[] = {
      {'4', "7", {"traffic sent 03", "traffic sent 04", "traffic sent 01"}},
      {'5', "185\r1\r", {"traffic sent 02"}},
      {'1', "7", {}},
      {'6', "7", {}},
      {'6', "185\r1\r", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(1, row.screen) + " " + row.keys);
    DatadispRig rig;
    rig.watch_traffic();
    rig.start();
    rig.key(static_cast<std::uint16_t>(row.screen));
    // Plays the screen change to its end first, so that its events can be cleared. The second
    // run() goes on with the same program, since start() does nothing the second time.
    rig.run();
    rig.events().clear();  // the start-up requests and the screen's own
    rig.key(key::kF1);
    rig.type(row.keys);
    rig.run();
    Events sent;
    for (const std::string& event : rig.events()) {
      // Keeps only events that begin with "traffic sent"; received frames are noted in the same
      // list.
      if (event.rfind("traffic sent", 0) == 0) sent.push_back(event);
    }
    EXPECT_EQ(sent, row.shown);
  }
}

TEST_F(ControlMenuTest, OnlyPositionInitAndTheMenusRequestResetThePortAfterAnError) {
  struct Case {
    const char* legend;
    std::string keys;
    bool reset;
  };
  // The first digit picks the menu item and the rest fills its boxes: "410\rm\r" is item 4,
  // altitude 10, metres.
  const Case cases[] = {
      {"INITALIZE POS", "2", true},
      {"MESSAGE REQUEST", "185\r0\r", true},
      {"INITALIZE TIME", "3", false},
      {"SEND SETUP", "5", false},
      {"SEND ALTITUDE", "410\rm\r", false},
      {"RESTART", "60\r", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.legend);
    DatadispRig rig;
    rig.start();
    rig.key(key::kF1);
    // The write fails after the box (if any) is answered: just before the command goes out.
    rig.then([&rig] { rig.port().limit_next_write(0, EIO); });
    rig.type(row.keys);
    // Read after start() and before run(), so the opening at start-up is left out. A reset shows
    // as exactly one more opening of the port.
    const int opens = rig.port().open_count();
    rig.run();
    EXPECT_EQ(rig.port().open_count() - opens, row.reset ? 1 : 0);
  }
}

TEST_F(ControlMenuTest, NothingOpensWhilePaused) {
  start();
  // F2 must be queued ahead of F1, which is why open_menu() is not used here. Row 8 is where the
  // menu's title would appear.
  key(key::kF2);  // pause on screen 0
  key(key::kF1);
  then([this] { EXPECT_FALSE(shows(8, "CONTROLS")); });
  run();
}

}  // namespace
}  // namespace qx::datadisp::testing
