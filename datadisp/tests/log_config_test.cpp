// "logs.dat" and screen 5, CONFIGURE DATA LOG: the bytes both ways, the editor's moves and
// flips, Save and Retrieve, and the start-up load.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "datadisp_fixture.h"
#include "log_config_format.h"
#include "log_config_screen.h"
#include "log_frames.h"

namespace qx::datadisp::testing {
namespace {

// Each 16-bit word of the file, low byte first, holds the flag of one item, and parse_log_config
// returns how many items the bytes covered. Eleven bytes give five whole words, so the result is
// 5. A longer file stops at 36, and items past the end keep the flag they had.
TEST(LogConfigFile, ShortLongAndOddFiles) {
  struct Case {
    const char* legend;
    Bytes bytes;
    int covered;
    std::vector<int> on;  // the items ON afterwards (all were ON before)
  };
  Bytes full(72, 0);
  full[0] = 1;
  full[70] = 1;
  Bytes long_file = full;
  long_file.resize(100, 1);
  const std::vector<Case> cases = {
      {"72 bytes", full, 36, {0, 35}},
      {"longer: the rest is not read", long_file, 36, {0, 35}},
      {"5 whole words: items 5.. keep their flags", Bytes(10, 0), 5, {}},
      {"a trailing half word is ignored", Bytes(11, 0), 5, {}},
      {"empty", {}, 0, {}},
      {"any non-zero word is ON", Bytes{0x00, 0x01, 0xFF, 0xFF}, 2, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    LogConfig config;
    // Starting with every item ON makes the two outcomes differ: a covered zero word turns its
    // item OFF, while an uncovered item stays ON.
    config.item.fill(1);
    EXPECT_EQ(parse_log_config(c.bytes, config), c.covered);
    for (int i = 0; i < kLogConfigItems; ++i) {
      const bool expect_on =
          i >= c.covered || std::find(c.on.begin(), c.on.end(), i) != c.on.end();
      EXPECT_EQ(config.item[static_cast<std::size_t>(i)] != 0, expect_on) << "item " << i;
    }
  }
}

TEST(LogConfigFile, EncodesOneForEveryOnItem) {
  LogConfig config;
  config.item[0] = 1;
  // The stored word is not copied out. Bytes 70 and 71 become 01 00 because any non-zero flag is
  // normalised to 1, where a plain copy would give 00 01.
  config.item[35] = 0x0100;  // read from a file as ON: saved as 01 00
  const auto bytes = encode_log_config(config);
  Bytes expected(72, 0);
  expected[0] = 1;
  expected[70] = 1;
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

TEST(LogConfigEditor, NextItem) {
  struct Case {
    int from;
    std::uint16_t key;
    int to;
  };
  // Items stand in two columns of 18, 0 to 17 on the left and 18 to 35 on the right. Up and Down
  // step by one through all 36 and wrap at the ends; Left and Right both jump 18 modulo 36, so 3
  // goes to 21 and 35 to 17. Other keys return the same item.
  const std::vector<Case> cases = {
      {0, key::kUp, 35},   {35, key::kDown, 0},  {3, key::kLeft, 21},  {3, key::kRight, 21},
      {21, key::kLeft, 3}, {17, key::kDown, 18}, {18, key::kUp, 17},   {35, key::kRight, 17},
      {5, key::kHome, 5},  {5, key::kF1, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(log_config_next_item(c.from, c.key), c.to) << c.from << " key " << c.key;
  }
}

class LogConfigScreenTest : public DatadispFixture {
 protected:
  // Cursor position as (row, column).
  std::pair<int, int> cursor() const { return {console_.cursor_row(), console_.cursor_col()}; }
};

// An item sits on row 4 + item % 18, its value at column 22 or 61. Item 29 is thus on row 15 and
// item 35 on row 21, both in the right column.
TEST_F(LogConfigScreenTest, DrawsLabelsValuesAndHelp) {
  write_file("logs.dat", logs_dat({0, 29, 35}));
  key('6');
  run();
  EXPECT_NE(row(1).find(" --== CONFIGURE DATA LOG ==-- "), std::string::npos);
  EXPECT_EQ(text_at(4, 5, 7), "LAT/LON");
  EXPECT_EQ(text_at(4, 22, 3), "ON ");
  EXPECT_EQ(text_at(5, 22, 3), "OFF");
  EXPECT_EQ(text_at(15, 40, 18), "3D->2D PDOP CUTOFF");
  EXPECT_EQ(text_at(15, 61, 3), "ON ");
  EXPECT_EQ(text_at(21, 40, 17), "T86 (Raw Message)");
  EXPECT_EQ(text_at(21, 61, 3), "ON ");
  EXPECT_NE(row(23).find("CHANGE FIELDS = \x18\x19\x1A\x1B   TOGGLES = PgUp/PgDn   ESC = End Edit"),
            std::string::npos);
  EXPECT_NE(row(25).find(" F1/Ctrl F2/Edit F3/Save F4/Retrieve F8/Advance F9/Swap F10/Exit "),
            std::string::npos);
  EXPECT_EQ(attr(4, 22), context().attr(3));
}

// With no "logs.dat" the items start OFF. The callbacks given to then() run between the queued
// keys, so they see the states in the middle of the edit.
TEST_F(LogConfigScreenTest, EditMovesAndFlips) {
  std::vector<std::pair<int, int>> cursors;
  std::string after_pgdn;
  auto note = [&] { cursors.push_back(cursor()); };
  key('6');
  key(key::kF2);
  then(note);          // item 0
  key(key::kUp);
  then(note);          // item 35
  key(key::kDown);
  keys({key::kDown, key::kDown, key::kDown});
  then(note);          // item 3
  key(key::kLeft);
  then(note);          // item 21
  key(key::kPgDn);
  then([&] { after_pgdn = text_at(7, 61, 3); });
  type("x1 ");         // swallowed: no echo, no move
  keys({key::kEnter, key::kTab});
  then([&] { note(); after_pgdn += text_at(7, 61, 3); });
  key(key::kPgUp);     // back OFF
  key(key::kEsc);
  run();
  // The repeated (7, 61) shows that neither the typed text nor Enter and Tab moved the cursor from
  // item 21.
  const std::vector<std::pair<int, int>> expected = {{4, 22}, {21, 61}, {7, 22}, {7, 61}, {7, 61}};
  EXPECT_EQ(cursors, expected);
  EXPECT_EQ(after_pgdn, "ON ON ");
  EXPECT_EQ(text_at(7, 61, 3), "OFF");
  EXPECT_EQ(context().log_config.item[21], 0);
  EXPECT_FALSE(console_.cursor_shown());
}

TEST_F(LogConfigScreenTest, SaveWritesSeventyTwoBytes) {
  key('6');
  key(key::kF2);
  // Up from item 0 wraps to item 35, so two flips reach both ends of the file.
  keys({key::kPgDn, key::kUp, key::kPgDn, key::kEsc});  // items 0 and 35
  key(key::kF3);
  run();
  Bytes expected(72, 0);
  expected[0] = 1;
  expected[70] = 1;
  EXPECT_EQ(read_file("logs.dat"), expected);
}

TEST_F(LogConfigScreenTest, RetrieveAndStartUpLoad) {
  write_file("logs.dat", logs_dat({5}));
  key('6');
  // Queued rather than written at once, so that the start-up load still reads the file with item 5
  // on and only F4 meets the short one.
  then([&] { write_file("logs.dat", Bytes{0, 0, 0, 0, 1, 0}); });  // a short file: items 0..2
  key(key::kF4);
  run();
  EXPECT_EQ(text_at(6, 22, 3), "ON ");   // item 2, from the short file
  EXPECT_EQ(text_at(9, 22, 3), "ON ");   // item 5 keeps its start-up flag
  EXPECT_EQ(text_at(4, 22, 3), "OFF");
}

// The save goes through "logs.dat.tmp", here a link to the full device, so its failure leaves
// "logs.dat" untouched. F5 switches the data log on first; without that there would be no ON log
// for the critical error to turn to ERROR.
TEST_F(LogConfigScreenTest, FailedSaveIsCritical) {
  link_to_dev_full(path("logs.dat.tmp"));
  write_file("logs.dat", logs_dat({12}));
  then([&] { context().setup.data_log_name = "oem.log"; });
  keys({key::kF5, '6', key::kF3});
  run();
  EXPECT_EQ(program().logs().state(LogKind::data), LogState::error);
  EXPECT_EQ(read_file("logs.dat"), logs_dat({12}));  // the old file stays whole
}

}  // namespace
}  // namespace qx::datadisp::testing
