// The SYSTEM CONFIG menu (F7), its baud rate sub-menu, "rxdisp.cfg" and the apply step.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <vector>

#include "config_menu.h"
#include "datadisp_fixture.h"
#include "system_config.h"

namespace qx::datadisp::testing {
namespace {

// The cast to an unsigned byte keeps a character above 127 from being sign-extended on its way to
// a key code.
std::uint16_t ch(char c) { return pc_key_for_char(static_cast<std::uint8_t>(c)); }

// --- the file ---

struct ParseCase {
  const char* legend;
  Bytes bytes;
  std::optional<SystemConfig> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. A failure then prints the legend instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.legend; }

class SystemConfigFile : public ::testing::TestWithParam<ParseCase> {};

// Compares whole optionals, so a refused file is told apart from a valid one that holds three
// zeros.
TEST_P(SystemConfigFile, ParsesThreeBytesInRangeOnly) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(parse_system_config(c.bytes), c.expected);
}

// The accepted cases include the top of each range, 1, 3 and 1, and the refused ones go one past
// it. The text digits fail because '0' is the byte 48. GoogleTest allows no blanks in case names,
// so the names come from the index and the legends are kept for messages.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SystemConfigFile,
    ::testing::Values(ParseCase{"01 03 01", {1, 3, 1}, SystemConfig{1, 3, 1}},
                      ParseCase{"00 00 00", {0, 0, 0}, SystemConfig{0, 0, 0}},
                      ParseCase{"a fourth byte is not read", {0, 2, 1, 9}, SystemConfig{0, 2, 1}},
                      ParseCase{"empty", {}, std::nullopt},
                      ParseCase{"two bytes", {1, 3}, std::nullopt},
                      ParseCase{"display mode 2", {2, 0, 0}, std::nullopt},
                      ParseCase{"baud index 4", {0, 4, 0}, std::nullopt},
                      ParseCase{"port 2", {0, 0, 2}, std::nullopt},
                      ParseCase{"text digits", {'0', '3', '0'}, std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A plain TEST can share the suite name, since the parameterised cases are registered under
// "Bytes/SystemConfigFile".
TEST(SystemConfigFile, EncodesOneByteAFieldAndGivesTheRates) {
  EXPECT_EQ(encode_system_config(SystemConfig{1, 1, 0}), (std::array<std::uint8_t, 3>{1, 1, 0}));
  EXPECT_EQ(baud_rate_of(0), 1200);
  EXPECT_EQ(baud_rate_of(1), 2400);
  EXPECT_EQ(baud_rate_of(2), 4800);
  EXPECT_EQ(baud_rate_of(3), 9600);
}

// --- the menu ---

class ConfigMenu : public DatadispFixture {
 protected:
  // Notes the screen while the script gets there (the menu is open then).
  void snapshot() {
    // The capture is queued between the keys, because by the time run() returns the menu has been
    // closed again. Screens add up in `shots`, while the attribute lists are cleared and hold the
    // last snapshot alone.
    then([this] {
      shots.push_back(rows(1, 25));
      shot_attrs.clear();
      for (int r = 15; r <= 21; ++r) shot_attrs.push_back(attr(r, 57));
      baud_attrs.clear();
      for (int r = 15; r <= 18; ++r) baud_attrs.push_back(attr(r, 42));
    });
  }
  // A health frame's PDOP of 2.4 on the main screen (row 4), to see the fields blanked later.
  void show_pdop() {
    Bytes health = make_frame(0x84, 24);
    set_bytes(health, 6, {2, 4});
    receive({health, make_frame(0x83, 74)});
    run();
  }
  std::vector<std::string> shots;
  std::vector<int> shot_attrs;  // items 0..6 of the menu
  std::vector<int> baud_attrs;  // the four rates
};

// The defaults are COM1 and colour, so items 0 and 2 are marked. EXIT, item 6, has the highlight,
// which is the marked attribute with the blink bit 0x80 added.
TEST_F(ConfigMenu, OpensWithExitBlinkingAndThePortAndModeMarked) {
  start();
  key(key::kF7);
  snapshot();
  key(key::kEsc);
  run();
  ASSERT_EQ(shots.size(), 1u);
  const std::string& screen = shots[0];
  EXPECT_NE(screen.find(" SYSTEM CONFIG "), std::string::npos);
  EXPECT_NE(screen.find(" ESC To Abort "), std::string::npos);
  for (std::size_t i = 0; i < kConfigItems.size(); ++i) {
    // A screen row takes 81 characters in the snapshot, 80 columns and a line break. Offset (14 +
    // i) * 81 + 55 is therefore row 15 + i, column 56.
    EXPECT_EQ(screen.substr((14 + i) * 81 + 55, kConfigItems[i].size()), kConfigItems[i]);
  }
  const int normal = context().attr(2), marked = context().attr(5);
  EXPECT_EQ(shot_attrs, (std::vector<int>{marked, normal, marked, normal, normal, normal,
                                          marked | 0x80}));
  // Left: the screen under it is back, and nothing changed.
  EXPECT_EQ(program().windows().open_windows(), 1);
  EXPECT_FALSE(shows(14, "SYSTEM CONFIG"));
}

// Keys 2 and 4 choose COM2 and monochrome, so the marks move from items 0 and 2 to items 1 and 3
// while the menu is still open and nothing has been applied.
TEST_F(ConfigMenu, MarksFollowThePendingChoices) {
  start();
  keys({key::kF7, ch('2'), ch('4')});
  snapshot();
  key(key::kEsc);
  run();
  const int normal = context().attr(2), marked = context().attr(5);
  EXPECT_EQ(shot_attrs, (std::vector<int>{normal, marked, normal, marked, normal, normal,
                                          marked | 0x80}));
}

// Esc must also put the pending settings back to the current ones; otherwise the abandoned COM2
// would turn up the next time the menu opens.
TEST_F(ConfigMenu, Com2ThenEscLeavesThePort) {
  start();
  const int opens = port().open_count();
  keys({key::kF7, ch('2'), key::kEsc});
  run();
  EXPECT_EQ(context().config, SystemConfig{});
  EXPECT_EQ(context().pending, context().config);
  EXPECT_EQ(port().open_count(), opens);
  EXPECT_EQ(port().settings().port_number, 0);
}

// Rate index 2 in the file is 4800, which must survive the change of port. The counts are taken
// after the start, so the checks ask for exactly one close and one open, and the file must still
// name port 0.
TEST_F(ConfigMenu, Com2ThenExitReopensOnCom2AtTheCurrentRate) {
  write_file("rxdisp.cfg", {0, 2, 0});
  start();
  show_pdop();
  ASSERT_TRUE(shows(4, "2.4"));
  const int opens = port().open_count(), closes = port().close_count();
  keys({key::kF7, ch('2'), ch('7')});
  run();
  EXPECT_FALSE(shows(4, "2.4"));  // the fields blanked and drawn again
  EXPECT_EQ(context().config.comm_port, 1);
  EXPECT_EQ(port().close_count(), closes + 1);
  EXPECT_EQ(port().open_count(), opens + 1);
  EXPECT_EQ(port().settings().port_number, 1);
  EXPECT_EQ(port().settings().baud, 4800);
  EXPECT_TRUE(shows(2, " COM2 ")) << row(2);
  EXPECT_EQ(read_file("rxdisp.cfg"), (Bytes{0, 2, 0}));  // not saved
}

// Key 4 is monochrome, 6 then 2 picks rate index 1, and 5 saves, which gives the bytes 1, 1, 0.
// Saving writes the pending settings but does not apply them, so after Esc the palette and the
// 1200 baud of the running program are unchanged.
TEST_F(ConfigMenu, SaveAfterMonochromeAnd2400WritesThemEvenWhenLeftWithEsc) {
  start();
  keys({key::kF7, ch('4'), ch('6'), ch('2'), ch('5'), key::kEsc});
  run();
  EXPECT_EQ(read_file("rxdisp.cfg"), (Bytes{1, 1, 0}));
  EXPECT_EQ(context().config, SystemConfig{});
  EXPECT_EQ(context().attr(1), 0x4F);
  EXPECT_EQ(port().settings().baud, 1200);
  EXPECT_FALSE(std::filesystem::exists(path("rxdisp.cfg.tmp")));
}

// The first Esc closes the rate menu and the second the main one. Index 3 is the last of the four
// rates, so the fourth row has the blinking highlight.
TEST_F(ConfigMenu, SixOpensTheBaudMenuOnTheCurrentRateAndEscKeepsIt) {
  write_file("rxdisp.cfg", {0, 3, 0});
  start();
  const int opens = port().open_count();
  keys({key::kF7, ch('6')});
  snapshot();
  keys({key::kEsc, key::kEsc});
  run();
  ASSERT_EQ(shots.size(), 1u);
  for (std::size_t i = 0; i < kBaudItems.size(); ++i) {
    EXPECT_EQ(shots[0].substr((14 + i) * 81 + 40, kBaudItems[i].size()), kBaudItems[i]);
  }
  const int normal = context().attr(2), marked = context().attr(5);
  EXPECT_EQ(baud_attrs, (std::vector<int>{normal, normal, normal, marked | 0x80}));
  EXPECT_EQ(context().config.baud_index, 3);
  EXPECT_EQ(port().open_count(), opens);
}

// Enter takes index 3 in place of the pending 0, so leaving with 7 finds the rate it started with.
TEST_F(ConfigMenu, BaudMenuStartsAtTheCurrentRateNotThePendingOne) {
  write_file("rxdisp.cfg", {0, 3, 0});
  start();
  keys({key::kF7, ch('6'), ch('1'), ch('6')});  // pending 1200, then the sub-menu again
  snapshot();
  keys({key::kEnter, ch('7')});
  run();
  const int normal = context().attr(2), marked = context().attr(5);
  EXPECT_EQ(baud_attrs, (std::vector<int>{normal, normal, normal, marked | 0x80}));
  EXPECT_EQ(context().config.baud_index, 3);  // Enter took the highlighted current rate
}

// The highlight starts on index 0, 1200 baud, and Up wraps to index 3, 9600. Enter makes it
// pending, and 7 applies it with a single reopening.
TEST_F(ConfigMenu, NewRateOnExitReopensThePortAndRedrawsTheStatusLine) {
  start();
  const int opens = port().open_count();
  keys({key::kF7, ch('6'), key::kUp, key::kEnter, ch('7')});
  run();
  EXPECT_EQ(context().config.baud_index, 3);
  EXPECT_EQ(port().open_count(), opens + 1);
  EXPECT_EQ(port().settings().baud, 9600);
  EXPECT_TRUE(shows(2, " 9600 BAUD ")) << row(2);
}

// A change of display mode alone rebuilds the screen but must leave the port open, hence the
// unchanged open count.
TEST_F(ConfigMenu, MonochromeOnExitRebuildsTheMainScreenInItsPalette) {
  start();
  show_pdop();
  ASSERT_TRUE(shows(4, "2.4"));
  const int opens = port().open_count();
  keys({key::kF7, ch('4'), ch('7')});
  run();
  EXPECT_EQ(context().config.display_mode, 1);
  EXPECT_EQ(context().attr(1), 0x0F);
  EXPECT_EQ(attr(1, 1), 0x70);      // the frame in palette entry 2
  EXPECT_EQ(attr(3, 40), 0x0F);     // the window's text in entry 1, monochrome
  EXPECT_FALSE(shows(4, "2.4"));    // the fields blanked
  EXPECT_EQ(port().open_count(), opens);
  EXPECT_EQ(program().windows().open_windows(), 1);
}

// Keys 1 and 3 choose the port and mode already in use, so 7 has nothing to apply. All 25 rows
// must match the text from before the menu, which would also show fields blanked by mistake.
TEST_F(ConfigMenu, NothingChangedNothingHappens) {
  start();
  receive({make_frame(0x83, 74)});
  run();
  const std::string before = rows(1, 25);
  const int opens = port().open_count();
  keys({key::kF7, ch('1'), ch('3'), ch('7')});
  run();
  EXPECT_EQ(rows(1, 25), before);
  EXPECT_EQ(port().open_count(), opens);
}

// --- the selection loops, key by key ---

struct PickCase {
  const char* legend;
  std::vector<std::uint16_t> keys;
  // The zero-based item, one less than its digit key, or 27 for Esc.
  int expected;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.legend; }

// DatadispFixture already brings the ::testing::Test base, so the parameter comes from
// WithParamInterface; TestWithParam would add a second one.
class ConfigPick : public DatadispFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ConfigPick, ReturnsTheChosenItem) {
  start();
  // All the keys are queued before the call, since config_pick is run directly and reads them
  // itself until one settles the choice.
  for (std::uint16_t code : GetParam().keys) key(code);
  EXPECT_EQ(config_pick(context(), 14, 55, kConfigItems), GetParam().expected);
}

// The highlight starts on EXIT, item 6 of 0..6: one step down wraps to 0, a second gives 1, and
// two steps up give 4. The cases that choose item 5 need one more key, Esc or Enter, because the
// rate menu opens inside config_pick and must be closed before it returns.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigPick,
    ::testing::Values(
        PickCase{"Enter on EXIT", {key::kEnter}, 6},
        PickCase{"space wraps to the first", {ch(' '), key::kEnter}, 0},
        PickCase{"Down wraps too", {key::kDown, key::kDown, key::kEnter}, 1},
        PickCase{"Up twice: SAVE CONFG", {key::kUp, key::kUp, key::kEnter}, 4},
        PickCase{"Up once and Enter: the baud menu", {key::kUp, key::kEnter, key::kEsc}, 5},
        PickCase{"a digit at once", {ch('3')}, 2},
        PickCase{"7", {ch('7')}, 6},
        PickCase{"6: the baud menu from any item", {key::kDown, ch('6'), key::kEnter}, 5},
        PickCase{"other keys are ignored", {ch('8'), ch('x'), key::kLeft, key::kEnter}, 6},
        PickCase{"Esc", {key::kUp, key::kEsc}, 27}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class BaudPick : public DatadispFixture, public ::testing::WithParamInterface<PickCase> {};

// Current index 1 and pending index 3 differ on purpose, so a start from the wrong one would show
// in the results.
TEST_P(BaudPick, ReturnsTheChosenRate) {
  write_file("rxdisp.cfg", {0, 1, 0});
  start();
  context().pending.baud_index = 3;  // the sub-menu starts from the current rate regardless
  for (std::uint16_t code : GetParam().keys) key(code);
  EXPECT_EQ(baud_pick(context(), 14, 40, kBaudItems), GetParam().expected);
}

// Counted from index 1 of 0..3: Up gives 0 and a second Up wraps to 3, while three times Down goes
// 2, 3, 0. Esc returns the current index 1 here, not 27 as in the main menu, so the caller needs
// no special case for it.
INSTANTIATE_TEST_SUITE_P(
    Keys, BaudPick,
    ::testing::Values(PickCase{"Enter on the current rate", {key::kEnter}, 1},
                      PickCase{"a digit", {ch('4')}, 3},
                      PickCase{"Esc after moving: the current rate", {key::kDown, key::kEsc}, 1},
                      PickCase{"Up", {key::kUp, key::kEnter}, 0},
                      PickCase{"Up wraps", {key::kUp, key::kUp, key::kEnter}, 3},
                      PickCase{"space", {ch(' '), key::kEnter}, 2},
                      PickCase{"Down wraps", {key::kDown, key::kDown, key::kDown, key::kEnter}, 0},
                      PickCase{"5 and letters are ignored", {ch('5'), ch('x'), key::kEnter}, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- saving ---

TEST_F(ConfigMenu, SaveOnAFullDeviceTurnsTheOnLogsToError) {
  std::error_code ec;
  // On Linux /dev/full can be opened but refuses writes for lack of space. Linking the temporary
  // name to it makes the save fail while writing, not while opening.
  std::filesystem::create_symlink("/dev/full", path("rxdisp.cfg.tmp"), ec);
  ASSERT_FALSE(ec);
  FakeLogs& logs = fake_logs();
  start();
  logs.raw = LogState::on;  // (F7 is refused then; the rule is the same for every file)
  context().pending = SystemConfig{1, 2, 1};
  EXPECT_FALSE(save_config(context()));
  // A failed write is reported to the logs once and turns the raw log from on to error. The real
  // file must not appear, as the temporary one was never complete.
  EXPECT_EQ(logs.device_errors, 1);
  EXPECT_EQ(logs.raw, LogState::error);
  EXPECT_FALSE(read_file("rxdisp.cfg").has_value());
}

TEST_F(ConfigMenu, SaveThatCannotOpenFailsQuietly) {
  // A directory under the temporary name makes the open itself fail. That must not count as a
  // device error, so the data log is left out of it and the earlier file keeps its bytes.
  std::filesystem::create_directory(path("rxdisp.cfg.tmp"));
  FakeLogs& logs = fake_logs();
  start();
  logs.data = LogState::on;
  write_file("rxdisp.cfg", {0, 3, 0});
  context().pending = SystemConfig{1, 2, 1};
  EXPECT_FALSE(save_config(context()));
  EXPECT_EQ(logs.device_errors, 0);
  EXPECT_EQ(read_file("rxdisp.cfg"), (Bytes{0, 3, 0}));
}

// Key 2 is COM2, 4 is monochrome, 6 then 3 is rate index 2, and 5 saves, giving 1, 2, 1. Esc drops
// the choices in the first program, so the second can have them from the file alone.
TEST_F(ConfigMenu, SavedFileIsReadAtTheNextStart) {
  start();
  keys({key::kF7, ch('2'), ch('4'), ch('6'), ch('3'), ch('5'), key::kEsc});
  run();
  ASSERT_EQ(read_file("rxdisp.cfg"), (Bytes{1, 2, 1}));
  // The next run in the same folder.
  MemoryConsole console;
  // Hides the fixture's port() on purpose: the second program gets its own port and console and
  // shares the clock and the folder, so the checks below concern its port.
  FakeSerialPort port;
  Datadisp next(console, port, clock(), dir());
  next.start();
  EXPECT_EQ(next.context().config, (SystemConfig{1, 2, 1}));
  EXPECT_EQ(port.settings().port_number, 1);
  EXPECT_EQ(port.settings().baud, 4800);
  next.close();
}

}  // namespace
}  // namespace qx::datadisp::testing
