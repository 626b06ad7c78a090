// The monitor as a whole: start-up, the loop's order and pacing, the wait of an idle pass, keys
// and their refusals, pause, screen changes and every way out, on the memory console, the fake
// port and a fixed clock in a folder of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <ostream>

#include "datadisp_fixture.h"

namespace qx::datadisp::testing {
namespace {

constexpr std::uint16_t kAltN = 0x3100;  // Alt+N: scan code 0x31, no character

// A type 85 frame of setup record `sub_type` with the four output rates.
Bytes setup_frame(std::uint8_t sub_type, std::uint8_t r81, std::uint8_t r82, std::uint8_t r83,
                  std::uint8_t r84) {
  // Byte 5 carries the record number and bytes 6 to 9 the rates of types 81, 82, 83 and 84 in that
  // order, so setup_frame(0, 1, 2, 2, 2) gives type 81 the rate 1 and the other three the rate 2.
  Bytes frame = make_frame(0x85, 24);
  set_bytes(frame, 5, {sub_type, r81, r82, r83, r84});
  return frame;
}

// The second argument is the frame's whole length in bytes, and tests below count on it: 50 unread
// bytes for an 81 and 74 for an 83. A type not listed falls through to an 84 frame, so a new type
// needs its own case.
Bytes frame_of(std::uint8_t type) {
  switch (type) {
    case 0x81:
      return make_frame(0x81, 50);
    case 0x82:
      return make_frame(0x82, 16);
    case 0x83:
      return make_frame(0x83, 74);
    default:
      return make_frame(0x84, 24);
  }
}

// --- start-up ---

TEST_F(DatadispFixture, StartUpRequestsBothSetupRecords) {
  start();
  // Two ten-byte requests, one for record 00 and one for record 01. The byte before 0A is the XOR
  // of those after 24 24: 06^02^00^85^00 is 81, and with record 01 it is 80.
  EXPECT_EQ(sent_hex(), "24 24 00 06 02 00 85 00 81 0A 24 24 00 06 02 00 85 01 80 0A");
  EXPECT_EQ(context().screen_index, 0);
  EXPECT_FALSE(context().paused);
  EXPECT_EQ(program().windows().open_windows(), 1);
  EXPECT_TRUE(shows(1, "--== KESTRAND QX-770 DATA DISPLAY ==--  v1.2"));
}

TEST_F(DatadispFixture, StartUpRequestFailureResetsThePort) {
  // The limit is set before start() because it is consumed by the next write, which is the request
  // for record 0.
  port().limit_next_write(0, EIO);
  start();
  // The first request's error reset the port (a close and an open after the first open).
  EXPECT_EQ(port().open_count(), 2);
  EXPECT_TRUE(context().reader.skip_next_poll);
}

// An unset file means none is written, while empty Bytes writes a file of no bytes. The file's
// bytes are display mode, baud index and port, in that order. comm_port counts from 0, so 0 is
// shown as COM1, and baud is the rate itself: indexes 0 to 3 stand for 1200, 2400, 4800 and 9600.
struct ConfigCase {
  const char* legend;
  std::optional<Bytes> file;
  bool monochrome_console;
  int display_mode, comm_port, baud;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigCase. A failure then names the case by its legend and not by a dump of its bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.legend; }


class StartUpConfig : public DatadispFixture, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(StartUpConfig, TakesTheFileOrTheDefaults) {
  const ConfigCase& c = GetParam();
  if (c.file) write_file("rxdisp.cfg", *c.file);
  // The terminal's kind must be set before start(), since it decides the display mode when there
  // is no usable file.
  console().set_monochrome(c.monochrome_console);
  start();
  EXPECT_EQ(context().config.display_mode, c.display_mode);
  // A difference between pending and config is what makes the loop reopen the port, so the two
  // must start out equal or the first passes would do so for nothing.
  EXPECT_EQ(context().pending, context().config);
  EXPECT_EQ(port().settings().port_number, c.comm_port);
  EXPECT_EQ(port().settings().baud, c.baud);
  EXPECT_EQ(context().attr(1), c.display_mode == 0 ? 0x4F : 0x0F);
  EXPECT_EQ(context().attr(8), c.display_mode == 0 ? 0x6E : 0x0F);
  EXPECT_TRUE(shows(2, c.comm_port == 0 ? " COM1 " : " COM2 ")) << row(2);
  EXPECT_TRUE(shows(2, " " + std::to_string(c.baud) + " BAUD ")) << row(2);
}

// One bad byte rejects the whole file: {1, 4, 1} yields colour and COM1, not monochrome and COM2
// with a default rate. Extra bytes are ignored. The cases are named by index because legends hold
// spaces and punctuation, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Files, StartUpConfig,
    ::testing::Values(
        ConfigCase{"absent: colour, COM1, 1200", std::nullopt, false, 0, 0, 1200},
        ConfigCase{"absent on a monochrome terminal", std::nullopt, true, 1, 0, 1200},
        ConfigCase{"01 03 01: monochrome, 9600, COM2", Bytes{1, 3, 1}, false, 1, 1, 9600},
        ConfigCase{"00 02 00 on a monochrome terminal: the file wins", Bytes{0, 2, 0}, true, 0,
                   0, 4800},
        ConfigCase{"longer: the first three bytes", Bytes{1, 1, 1, 0xFF}, false, 1, 1, 2400},
        ConfigCase{"empty: absent", Bytes{}, false, 0, 0, 1200},
        ConfigCase{"short: absent", Bytes{1, 3}, false, 0, 0, 1200},
        ConfigCase{"one byte: absent", Bytes{1}, true, 1, 0, 1200},
        ConfigCase{"baud index 4: absent", Bytes{1, 4, 1}, false, 0, 0, 1200},
        ConfigCase{"display mode 2: absent", Bytes{2, 3, 1}, false, 0, 0, 1200},
        ConfigCase{"port 2: absent", Bytes{1, 3, 2}, false, 0, 0, 1200}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// --- the loop ---

// Screens refresh on type 83 until a setup record arrives, then on the record's most frequent
// type; a flag left set by an earlier frame triggers at once when it becomes the trigger.
TEST_F(DatadispFixture, RedrawTriggerPacesTheRefreshes) {
  WatchedScreen& screen = watch_screen(0);
  FakeLogs& logs = fake_logs();
  logs.data = LogState::on;
  struct Step {
    const char* legend;
    Bytes frame;
    int refreshes;
  };
  // The refresh counts are running totals. A redraw clears the flag of its trigger alone, so the
  // first 81 is still pending when record 0 makes 81 the trigger, and the total goes from 2 to 3
  // with no new 81. Record 1 would favour 84, whose flag is also set by then, so a total that
  // stays at 4 shows the record was ignored. On equal rates 84 wins over 83 and 81.
  const Step steps[] = {
      {"81 before any setup record", frame_of(0x81), 0},
      {"82", frame_of(0x82), 0},
      {"84", frame_of(0x84), 0},
      {"83 is the first trigger", frame_of(0x83), 1},
      {"83 again", frame_of(0x83), 2},
      {"record 0 with 81 the most frequent: its flag is still set", setup_frame(0, 1, 2, 2, 2), 3},
      {"83 no longer", frame_of(0x83), 3},
      {"81 now", frame_of(0x81), 4},
      {"record 1 is not in use (NVRAM setups 0)", setup_frame(1, 5, 5, 5, 1), 4},
      {"84", frame_of(0x84), 4},
      {"record 0, all rates equal: the higher type, 84, already set", setup_frame(0, 3, 3, 3, 3), 5},
      {"81 no longer", frame_of(0x81), 5},
      {"84 now", frame_of(0x84), 6},
  };
  start();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.legend);
    receive(step.frame);
    // Run after every frame, not once at the end, so that a refresh is counted against the step
    // that caused it.
    run();
    EXPECT_EQ(screen.refreshes, step.refreshes);
    EXPECT_EQ(logs.records, step.refreshes);  // one data record before each refresh
  }
}

TEST_F(DatadispFixture, RefreshFillsTheMainScreen) {
  start();
  Bytes fix = frame_of(0x84);
  set_bytes(fix, 6, {2, 4});  // software version 2.4
  receive({fix});
  // The 84 frame is decoded in this run but only stored; its version reaches row 4 with the
  // refresh that the later 83 sets off.
  run();
  EXPECT_FALSE(shows(4, "2.4"));  // 84 is not the trigger yet
  receive({frame_of(0x83)});
  run();
  EXPECT_TRUE(shows(4, "2.4")) << row(4);
}

// The events must match in number and order, so an extra call fails a case just as a missing one
// does.
struct OrderCase {
  const char* legend;
  int screen;
  LogState data, raw;
  Events expected;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.legend; }


class LoopOrder : public DatadispFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(LoopOrder, HandsTheFrameOnInOrder) {
  const OrderCase& c = GetParam();
  for (int i = 0; i < kScreenCount; ++i) watch_screen(i);
  watch_traffic();
  FakeLogs& logs = fake_logs();
  logs.data = c.data;
  logs.raw = c.raw;
  // Digits count from 1 and screens from 0: screen 3 is chosen with '4'.
  key(static_cast<std::uint16_t>(pc_key_for_char(static_cast<std::uint8_t>('1' + c.screen))));
  run();
  // Start-up and the change of screen leave events of their own, which are dropped here so that
  // the list holds the one 83 frame's path.
  events().clear();
  receive(frame_of(0x83));
  run();
  EXPECT_EQ(events(), c.expected);
  EXPECT_EQ(context().state.msg83_updated, 0);  // decoded, then taken by the redraw
}

// The raw log comes before the screen gets the frame, and the data record comes after it but
// before the refresh. A log in error is passed over just like one that is off. The traffic
// indicator shows up on screens 3 and 5 and not on 0 or 2.
INSTANTIATE_TEST_SUITE_P(
    Screens, LoopOrder,
    ::testing::Values(
        OrderCase{"main screen, logs off", 0, LogState::off, LogState::off,
                  {"frame 83 on 0", "refresh 0"}},
        OrderCase{"main screen, both logs on", 0, LogState::on, LogState::on,
                  {"raw log 83", "frame 83 on 0", "record", "refresh 0"}},
        OrderCase{"raw view, raw log on", 2, LogState::off, LogState::on,
                  {"raw log 83", "frame 83 on 2", "refresh 2"}},
        OrderCase{"setup screen: the traffic indicator", 3, LogState::on, LogState::off,
                  {"frame 83 on 3", "traffic received 83", "record", "refresh 3"}},
        OrderCase{"log configuration screen, logs in error", 5, LogState::error,
                  LogState::error, {"frame 83 on 5", "traffic received 83", "refresh 5"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DatadispFixture, ReceiverAskingForASetupRecordGetsTheRequest) {
  watch_traffic();
  start();
  // Start-up has already sent this very request, so without clearing the bytes and the events the
  // checks below would see the old ones as well.
  clear_sent();
  events().clear();
  Bytes ask = make_frame(0x01, 8);
  // Byte 5 names the record asked for. With 1 there, the answer is the second of the two start-up
  // requests.
  set_bytes(ask, 5, {1});
  receive(ask);
  run();
  EXPECT_EQ(sent_hex(), "24 24 00 06 02 00 85 01 80 0A");
  EXPECT_EQ(events(), Events{"traffic sent 02"});
}

TEST_F(DatadispFixture, AlmanacFrameIsStored) {
  start();
  Bytes almanac = make_frame(0x86, 1032, 0x11);
  receive(almanac);
  run();
  // The file holds the frame byte for byte, with its header and ending, and not just the almanac
  // data in it.
  EXPECT_EQ(read_file("1032.alm"), almanac);
}

TEST_F(DatadispFixture, AlmanacWriteOnAFullDeviceTurnsTheOnLogsToError) {
  std::error_code ec;
  // Opening /dev/full succeeds and writing to it fails with "no space left", so the failure comes
  // after the open. The link has the name of the temporary file written first, which is why
  // 1032.alm itself must not exist afterwards.
  std::filesystem::create_symlink("/dev/full", path("1032.alm.tmp"), ec);
  ASSERT_FALSE(ec);
  FakeLogs& logs = fake_logs();
  logs.data = LogState::on;
  start();
  receive(make_frame(0x86, 1032, 0x11));
  run();
  EXPECT_EQ(logs.device_errors, 1);
  EXPECT_EQ(logs.data, LogState::error);
  EXPECT_TRUE(shows(2, "LOG ERROR")) << row(2);
  EXPECT_FALSE(read_file("1032.alm").has_value());
}

TEST_F(DatadispFixture, AlmanacThatCannotBeOpenedFailsAlone) {
  // A directory under the temporary file's name makes the open itself fail. That is no sign of a
  // full device, so the logs are not told and the data log stays on, unlike in the test above.
  std::filesystem::create_directory(path("1032.alm.tmp"));
  FakeLogs& logs = fake_logs();
  logs.data = LogState::on;
  start();
  receive(make_frame(0x86, 1032, 0x11));
  run();
  EXPECT_EQ(logs.device_errors, 0);
  EXPECT_EQ(logs.data, LogState::on);
}

// --- the wait of a pass that found neither a frame nor a key ---

TEST_F(DatadispFixture, IdlePassWaitsOnThePortAndTheKeyboard) {
  start();
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(console().wait_count(), 1);
  EXPECT_EQ(console().last_wait_fd(), port().poll_fd());
  // Without this check the comparison above would also pass if both descriptors were -1, that is,
  // with no port to wait on.
  EXPECT_GE(console().last_wait_fd(), 0);
  EXPECT_EQ(console().last_wait_timeout(), kIdleWaitMs);
}

TEST_F(DatadispFixture, PassWithAFrameOrAKeyDoesNotWait) {
  start();
  receive({frame_of(0x81)});
  key(pc_key_for_char('x'));
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(console().wait_count(), 0);
}

TEST_F(DatadispFixture, BytesLeftAfterARejectedFrameAreReadAtOnce) {
  start();
  Bytes bad = frame_of(0x81);
  // In a 50-byte frame the checksum is at index 48, just before the last byte. Flipping one bit of
  // it leaves the frame's length and framing intact.
  bad[48] ^= 0x01;  // wrong checksum
  receive({bad, frame_of(0x82)});
  ASSERT_TRUE(steps(1));  // the bad frame is dropped; the next one still waits
  EXPECT_EQ(console().wait_count(), 0);
  ASSERT_TRUE(steps(1));  // the good one
  EXPECT_EQ(console().wait_count(), 0);
  EXPECT_EQ(context().state.msg82_updated, 1);
  // The line is now empty, so this third pass is the first to wait.
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(console().wait_count(), 1);
}

TEST_F(DatadispFixture, LineDownWaitsOnTheKeyboardAloneWithATimeout) {
  start();
  // Both failures are needed: after the read error alone the reset would open the port again, and
  // there would be a descriptor to wait on.
  port().lose_line(EIO);
  port().fail_next_open(EIO);  // the reset after the failed read finds no device
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().poll_fd(), -1);
  EXPECT_EQ(console().last_wait_fd(), -1);
  EXPECT_EQ(console().last_wait_timeout(), kIdleWaitMs);
}

// An idle wait on the line asks to be woken when the frame being read can be complete.
TEST_F(DatadispFixture, IdleWaitWakesAtTheEndOfTheFrameBeingRead) {
  start();
  const Bytes frame = frame_of(0x81);
  receive(Bytes(frame.begin(), frame.begin() + 10));
  ASSERT_TRUE(steps(1));
  // An 81 frame has 50 bytes and 10 have arrived, so waking before 40 more are in would gain
  // nothing.
  EXPECT_EQ(port().wake_threshold(), 40u);
  EXPECT_EQ(console().last_wait_fd(), port().poll_fd());
  receive(Bytes(frame.begin() + 10, frame.end()));
  // The first pass takes the completed frame and the second is idle. With no frame begun, the
  // threshold goes back to 1 so that the first byte of the next one wakes the loop.
  ASSERT_TRUE(steps(2));
  EXPECT_EQ(port().wake_threshold(), 1u);
}

TEST_F(DatadispFixture, PausedWaitsOnTheKeyboardAloneWithBytesWaiting) {
  start();
  key(key::kF2);
  ASSERT_TRUE(steps(1));
  receive({frame_of(0x81)});
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().pending_rx(), 50u);  // nothing read while paused
  // The unread bytes would make the port's descriptor ready at once, and a paused loop waiting on
  // it would spin without rest.
  EXPECT_EQ(console().last_wait_fd(), -1);
  EXPECT_EQ(console().last_wait_timeout(), kIdleWaitMs);
}

// --- pause ---

TEST_F(DatadispFixture, PauseStopsReadingAndRefusesEveryKeyButF2) {
  fake_logs();
  start();
  key(key::kF2);
  run();
  EXPECT_TRUE(context().paused);
  EXPECT_TRUE(shows(25, "  F2/Resume  ")) << row(25);
  EXPECT_EQ(attr(25, 40), context().attr(3));
  // Taken after the pause has drawn its key bar, so the comparison below covers the F2/Resume text
  // too.
  const std::string before = rows(1, 25);
  receive({frame_of(0x83)});
  for (char digit = '1'; digit <= '6'; ++digit) key(pc_key_for_char(static_cast<std::uint8_t>(digit)));
  keys({key::kF1, key::kF3, key::kF4, key::kF5, key::kF6, key::kF7, key::kF8, key::kF9,
        key::kF10});
  EXPECT_TRUE(run());  // F10 did not leave
  EXPECT_EQ(rows(1, 25), before);
  EXPECT_EQ(context().screen_index, 0);
  EXPECT_EQ(port().pending_rx(), 74u);
  // The cast holds only because fake_logs() put the fake in place at the top of this test.
  EXPECT_TRUE(static_cast<FakeLogs&>(program().logs()).toggles.empty());

  key(key::kF2);
  // Resuming also reads the 74 bytes that piled up during the pause; they were held back, not
  // thrown away.
  run();
  EXPECT_FALSE(context().paused);
  EXPECT_EQ(port().pending_rx(), 0u);
  EXPECT_TRUE(shows(25, std::string(screen_key_bar(0)))) << row(25);
}

TEST_F(DatadispFixture, PauseOnTheRawScreen) {
  start();
  keys({pc_key_for_char('3'), key::kF2});
  run();
  EXPECT_TRUE(context().paused);
  EXPECT_TRUE(shows(25, "  F2/Resume  "));
  key(key::kF9);
  run();
  EXPECT_EQ(context().screen_index, 2);
  key(key::kF2);
  run();
  EXPECT_FALSE(context().paused);
  EXPECT_TRUE(shows(25, std::string(screen_key_bar(2)))) << row(25);
}

// --- keys ---

TEST_F(DatadispFixture, F9CyclesThroughTheSixScreensWithOneWindowOpen) {
  start();
  for (int step = 1; step <= kScreenCount; ++step) {
    key(key::kF9);
    run();
    // The sixth press gives 6 % 6 = 0, so the last round checks the wrap back to the main screen.
    const int index = step % kScreenCount;
    SCOPED_TRACE(index);
    EXPECT_EQ(context().screen_index, index);
    EXPECT_TRUE(shows(1, std::string(screen_title(index)))) << row(1);
    EXPECT_TRUE(shows(25, std::string(screen_key_bar(index)))) << row(25);
    EXPECT_EQ(program().windows().open_windows(), 1);
  }
}

TEST_F(DatadispFixture, DigitsChooseTheScreenAndF9GoesFromFiveToZero) {
  start();
  type("6");
  run();
  EXPECT_EQ(context().screen_index, 5);
  EXPECT_TRUE(shows(1, "CONFIGURE DATA LOG"));
  key(key::kF9);
  run();
  EXPECT_EQ(context().screen_index, 0);
  EXPECT_TRUE(shows(1, "KESTRAND QX-770 DATA DISPLAY"));
  EXPECT_EQ(program().windows().open_windows(), 1);
}

TEST_F(DatadispFixture, AltNRebuildsTheShownScreen) {
  WatchedScreen& setup = watch_screen(3);
  start();
  type("4");
  run();
  // One build is made certain first, so that the 2 below can come only from Alt+N.
  ASSERT_EQ(setup.builds, 1);
  key(kAltN);
  run();
  EXPECT_EQ(context().screen_index, 3);
  EXPECT_EQ(setup.builds, 2);
  EXPECT_EQ(program().windows().open_windows(), 1);
}

TEST_F(DatadispFixture, OtherKeysDoNothing) {
  start();
  const std::string before = rows(1, 25);
  keys({key::kUp, key::kPgDn, key::kHome, key::kEsc, key::kEnter, key::kTab});
  // 7 is the first digit past the six screens. The character ';' is 0x3B, which is also the scan
  // code of F1, so mixing up the two halves of a key code would show here.
  type("x7;");
  run();
  EXPECT_EQ(rows(1, 25), before);
  EXPECT_EQ(context().screen_index, 0);
  EXPECT_FALSE(context().paused);
}

// An empty list for reaches sets all six entries to false: the key goes to no screen.
struct KeyCase {
  const char* legend;
  std::uint16_t key;
  std::array<bool, kScreenCount> reaches;  // whether screen i's key() gets it
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.legend; }


class ScreenKeys : public DatadispFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScreenKeys, GoToTheScreensThatUseThem) {
  const KeyCase& c = GetParam();
  std::array<WatchedScreen*, kScreenCount> screens{};
  for (int i = 0; i < kScreenCount; ++i) screens[static_cast<std::size_t>(i)] = &watch_screen(i);
  start();
  for (int i = 0; i < kScreenCount; ++i) {
    SCOPED_TRACE(i);
    key(pc_key_for_char(static_cast<std::uint8_t>('1' + i)));
    key(c.key);
    run();
    const auto& got = screens[static_cast<std::size_t>(i)]->keys;
    // Each screen is visited once, so its list holds what this round sent. A size of 1 also shows
    // that the digit which chose the screen was not passed on to it.
    EXPECT_EQ(got.size(), c.reaches[static_cast<std::size_t>(i)] ? 1u : 0u);
    if (!got.empty()) {
      EXPECT_EQ(got.back(), c.key);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenKeys,
    ::testing::Values(
        KeyCase{"F3", key::kF3, {true, true, true, true, false, true}},
        KeyCase{"F4", key::kF4, {false, false, false, true, false, true}},
        KeyCase{"F8", key::kF8, {false, true, false, true, false, false}},
        KeyCase{"F5 is the program's", key::kF5, {}},
        KeyCase{"F7 is the program's", key::kF7, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DatadispFixture, F2GoesToScreensOneAndThreeToFive) {
  std::array<WatchedScreen*, kScreenCount> screens{};
  for (int i = 0; i < kScreenCount; ++i) screens[static_cast<std::size_t>(i)] = &watch_screen(i);
  start();
  // Screens 0 and 2 are left out because F2 pauses the program there.
  for (int i : {1, 3, 4, 5}) {
    SCOPED_TRACE(i);
    keys({pc_key_for_char(static_cast<std::uint8_t>('1' + i)), key::kF2});
    run();
    EXPECT_EQ(screens[static_cast<std::size_t>(i)]->keys, std::vector<std::uint16_t>{key::kF2});
    EXPECT_FALSE(context().paused);
  }
}

TEST_F(DatadispFixture, LogKeysOnTheMainAndRawScreensOnly) {
  FakeLogs& logs = fake_logs();
  start();
  for (int i = 0; i < kScreenCount; ++i) {
    keys({pc_key_for_char(static_cast<std::uint8_t>('1' + i)), key::kF5, key::kF6});
  }
  run();
  // Six screens get both keys, twelve presses in all, and just four toggles come out: F5 then F6
  // on screen 0, and the same on screen 2.
  EXPECT_EQ(logs.toggles, (std::vector<LogKind>{LogKind::data, LogKind::raw, LogKind::data,
                                                LogKind::raw}));
}

struct LogRefusalCase {
  const char* legend;
  LogState data, raw;
  bool config_menu_opens;
};
void PrintTo(const LogRefusalCase& c, std::ostream* os) { *os << c.legend; }


class LogRefusals : public DatadispFixture,
                    public ::testing::WithParamInterface<LogRefusalCase> {};

TEST_P(LogRefusals, F2NeverAndF7OnlyWithoutAnOnLog) {
  const LogRefusalCase& c = GetParam();
  std::array<WatchedScreen*, kScreenCount> screens{};
  // Screen 0 stays the real one, since F7 and the first F2 are tried on the main screen.
  for (int i = 1; i < kScreenCount; ++i) screens[static_cast<std::size_t>(i)] = &watch_screen(i);
  FakeLogs& logs = fake_logs();
  logs.data = c.data;
  logs.raw = c.raw;
  start();
  bool menu_seen = false;
  key(key::kF7);
  // The menu reads its keys inside the same pass, so its text has to be looked at between F7 and
  // Esc; after run() it is gone. Where no menu opened, the main screen ignores the Esc.
  then([&] { menu_seen = shows(14, " SYSTEM CONFIG "); });
  key(key::kEsc);
  key(key::kF2);
  run();
  EXPECT_EQ(menu_seen, c.config_menu_opens);
  EXPECT_FALSE(context().paused);
  for (int i = 1; i < kScreenCount; ++i) {
    SCOPED_TRACE(i);
    keys({pc_key_for_char(static_cast<std::uint8_t>('1' + i)), key::kF2});
    run();
    // With both logs off, F2 does reach screens 1, 3, 4 and 5, so an empty list here is due to the
    // log's state.
    EXPECT_TRUE(screens[static_cast<std::size_t>(i)]->keys.empty());
    EXPECT_FALSE(context().paused);
  }
}

// The two keys differ on a log in error: it still blocks F2 but no longer F7.
INSTANTIATE_TEST_SUITE_P(
    States, LogRefusals,
    ::testing::Values(LogRefusalCase{"data log on", LogState::on, LogState::off, false},
                      LogRefusalCase{"raw log on", LogState::off, LogState::on, false},
                      LogRefusalCase{"data log in error", LogState::error, LogState::off, true},
                      LogRefusalCase{"raw log in error", LogState::off, LogState::error, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DatadispFixture, F7OnlyOnTheMainScreen) {
  start();
  for (int i = 1; i < kScreenCount; ++i) {
    SCOPED_TRACE(i);
    bool menu_seen = false;
    keys({pc_key_for_char(static_cast<std::uint8_t>('1' + i)), key::kF7});
    then([&] { menu_seen = shows(14, " SYSTEM CONFIG "); });
    run();
    EXPECT_FALSE(menu_seen);
    EXPECT_EQ(program().windows().open_windows(), 1);
  }
}

// --- F1: the CONTROLS menu once, then its command ---

TEST_F(DatadispFixture, F1RunsTheControlsMenuAndItsPickOnce) {
  start();
  clear_sent();
  keys({key::kF1, pc_key_for_char('5')});  // SEND SETUP: no entry box
  run();
  // The length byte 14 is 20 in decimal and leaves out four bytes, hence 24. Had the command run
  // twice there would be 48. ASSERT is used because first(5) on a shorter answer would be
  // undefined.
  ASSERT_EQ(sent().size(), 24u) << sent_hex();
  EXPECT_EQ(to_hex(std::span(sent()).first(5)), "24 24 00 14 01");
  EXPECT_EQ(program().windows().open_windows(), 1);
}

TEST_F(DatadispFixture, F1LeftWithEscSendsNothing) {
  start();
  clear_sent();
  // Start-up has opened the port already, so the check compares with this count and not with a
  // fixed number.
  const int opens = port().open_count();
  keys({key::kF1, key::kEsc});
  run();
  EXPECT_EQ(sent_hex(), "");
  EXPECT_EQ(port().open_count(), opens);
  EXPECT_EQ(program().windows().open_windows(), 1);
}

TEST_F(DatadispFixture, DriverErrorAfterTheControlsMenuResetsThePort) {
  start();
  const int opens = port().open_count();
  key(key::kF1);
  then([this] {  // the driver reports an error while the menu is open
    port().limit_next_write(0, EIO);
    port().write_block(Bytes{0x00});
  });
  key(key::kEsc);
  // One pass is enough: the menu takes the Esc itself, and the loop looks at the driver's error
  // once the menu has returned.
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().open_count(), opens + 1);
  EXPECT_TRUE(context().reader.skip_next_poll);
}

// --- the pending baud rate ---

TEST_F(DatadispFixture, PendingBaudRateWaitsForTheTransmitBufferThenReopens) {
  start();
  // Index 3 is 9600 baud. Setting pending alone leaves the open port untouched until the loop
  // compares it with config.
  context().pending.baud_index = 3;
  port().set_tx_empty(false);
  const int opens = port().open_count();
  ASSERT_TRUE(steps(1));
  // Closing now could cut off bytes still being sent, so the change stays pending while the
  // transmit buffer is not empty.
  EXPECT_EQ(port().open_count(), opens);
  port().set_tx_empty(true);
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().open_count(), opens + 1);
  EXPECT_EQ(port().settings().baud, 9600);
  EXPECT_EQ(context().config.baud_index, 3);
  EXPECT_TRUE(shows(2, " 9600 BAUD ")) << row(2);
}

TEST_F(DatadispFixture, CharacterKeyOtherThanADigitSkipsThePendingBaudRate) {
  start();
  context().pending.baud_index = 2;
  const int opens = port().open_count();
  type("x");
  // The pass ends with the 'x' before the baud check is reached. The change is put off, not lost,
  // as the next key shows.
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().open_count(), opens);
  EXPECT_EQ(context().config.baud_index, 0);
  type("1");  // a digit goes on to the check
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().open_count(), opens + 1);
  EXPECT_EQ(port().settings().baud, 4800);
}

TEST_F(DatadispFixture, PendingBaudRateOnASetupScreenLeavesRowTwoAlone) {
  start();
  type("4");
  ASSERT_TRUE(steps(1));
  ASSERT_EQ(context().screen_index, 3);
  const std::string row2 = row(2);
  context().pending.baud_index = 1;
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(port().settings().baud, 2400);
  // The port takes the new rate, but the status text must not be drawn over what this screen has
  // in row 2.
  EXPECT_EQ(row(2), row2);
}

// --- leaving ---

TEST_F(DatadispFixture, F10LeavesWithStatusZeroAndClosesEverything) {
  FakeLogs& logs = fake_logs();
  key(key::kF10);
  // The program's own run() is called here, not the fixture's, to get at the exit status and the
  // report.
  const RunResult result = program().run();
  EXPECT_EQ(result.status(), 0);
  EXPECT_EQ(result.report(), "");
  EXPECT_EQ(logs.closes, 1);
  EXPECT_FALSE(port().is_open());
  EXPECT_EQ(program().windows().open_windows(), 0);
}

TEST_F(DatadispFixture, SignalInsideTheConfigMenuClosesEveryWindow) {
  FakeLogs& logs = fake_logs();
  logs.close_failures = {"could not write data log oem0.log"};
  keys({key::kF7, pc_key_for_char('6')});  // the menu and its baud sub-menu
  // No key is left in the script, so the signal arrives while the sub-menu waits for one, with
  // windows nested on top of the main screen's.
  console().push_signal(SIGTERM);
  const RunResult result = program().run();
  // SIGTERM is 15 on Linux, which makes 143. The failed log close adds a line to the report but
  // does not change the status.
  EXPECT_EQ(result.status(), 128 + SIGTERM);
  EXPECT_EQ(result.report(), "datadisp: could not write data log oem0.log\n");
  EXPECT_EQ(logs.closes, 1);
  EXPECT_FALSE(port().is_open());
  EXPECT_EQ(program().windows().open_windows(), 0);
}

// A screen that closes one window too many: the window layer's fatal error.
class ClosingScreen final : public Screen {
 public:
  explicit ClosingScreen(Context& context) : context_(context) {}
  // Takes a window away without having opened one, so opens and closes no longer balance.
  void build() override { context_.windows.window_close(); }

 private:
  Context& context_;
};

TEST_F(DatadispFixture, FatalErrorOfTheWindowLayerEndsWithStatusOne) {
  FakeLogs& logs = fake_logs();
  program().use_screen(1, std::make_unique<ClosingScreen>(context()));
  key(key::kF9);
  const RunResult result = program().run();
  EXPECT_EQ(result.status(), 1);
  EXPECT_NE(result.report().find("No window to remove!"), std::string::npos) << result.report();
  EXPECT_EQ(logs.closes, 1);
  EXPECT_FALSE(port().is_open());
}

TEST_F(DatadispFixture, EndOfTheKeyScriptGoesThroughRun) {
  // The window layer's error and a signal become exit statuses, but this exception of the test
  // console must pass through run() unchanged, or a script that runs out would look like a normal
  // end.
  EXPECT_THROW(program().run(), ScriptEnded);
}

// --- a quiet line ---

// The status line's port text (row 2, from column 46) while the line is quiet or not.
TEST_F(DatadispFixture, AQuietLineMakesThePortTextBlinkUntilTheNextGoodFrame) {
  struct Case {
    const char* legend;
    Bytes config;          // rxdisp.cfg
    Bytes before;          // frames received at the start (a setup record in use)
    std::uint16_t screen;  // the key of the screen shown
    std::int64_t limit_ms;
    std::uint8_t usual, quiet;
  };
  // The limit is twice the longest interval in the record, but at least 3 s: 10 gives 20 s, 2
  // gives 4 s, and 1 would give 2 s and is raised to 3. A rate of 0 does not count. The quiet
  // colour 0x8C is light red 0x0C plus the blink bit 0x80; monochrome keeps 0x0F and adds the bit,
  // giving 0x8F.
  const Case cases[] = {
      {"colour, no setup record yet: 3 s", {0, 3, 0}, {}, '1', 3000, 0x0E, 0x8C},
      {"monochrome: the usual attribute, blinking", {1, 3, 0}, {}, '1', 3000, 0x0F, 0x8F},
      {"the raw screen's status line too", {0, 3, 0}, {}, '3', 3000, 0x0E, 0x8C},
      {"a record in use reporting every 10 s: twice that", {0, 3, 0},
       setup_frame(0, 1, 1, 1, 10), '1', 20000, 0x0E, 0x8C},
      {"intervals of 1 s: twice that is under 3 s", {0, 3, 0}, setup_frame(0, 1, 1, 1, 1), '1',
       3000, 0x0E, 0x8C},
      {"intervals of 2 s: 4 s", {0, 3, 0}, setup_frame(0, 2, 2, 2, 0), '1', 4000, 0x0E, 0x8C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // A fresh rig per case, because the configuration is read at start-up and the clock and setup
    // record would carry over.
    DatadispRig rig;
    rig.console().set_idle_wait_limit(1000);
    rig.write_file("rxdisp.cfg", c.config);
    rig.receive(c.before);
    rig.key(c.screen);
    ASSERT_TRUE(rig.steps(3));
    ASSERT_EQ(rig.text_at(2, 46, 4), "COM1");
    // One millisecond short of the limit nothing may change; at exactly the limit the text must
    // blink.
    rig.clock().advance_ms(c.limit_ms - 1);
    ASSERT_TRUE(rig.steps(1));
    EXPECT_EQ(rig.attr(2, 46), c.usual);
    rig.clock().advance_ms(1);
    ASSERT_TRUE(rig.steps(1));
    EXPECT_EQ(rig.attr(2, 45), c.quiet);  // the whole " COM1 "
    EXPECT_EQ(rig.attr(2, 50), c.quiet);
    EXPECT_EQ(rig.text_at(2, 45, 17), " COM1       9600 ");
    // The text read above starts at column 45 and has twelve characters before the rate, so the
    // rate begins at column 57.
    EXPECT_EQ(rig.attr(2, 57), c.usual);  // the baud rate stays as it was
    // An 84 does not trigger a redraw in the cases without a setup record, yet it ends the
    // blinking: a good frame of another type will do.
    rig.receive(frame_of(0x84));
    ASSERT_TRUE(rig.steps(1));
    EXPECT_EQ(rig.attr(2, 46), c.usual);
  }
}

TEST_F(DatadispFixture, APauseIsNotAQuietLine) {
  console().set_idle_wait_limit(1000);
  key(key::kF2);
  ASSERT_TRUE(steps(2));
  ASSERT_TRUE(context().paused);
  // Twenty times the 3 s limit, so a pause that counted as silence would be plain to see.
  clock().advance_ms(60000);
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(attr(2, 46), context().attr(6));
  // Resumed, the wait starts again.
  key(key::kF2);
  ASSERT_TRUE(steps(1));
  ASSERT_FALSE(context().paused);
  // With the 1 ms that follows this makes 3000 ms since the resume. Counted from before the pause,
  // the line would have been quiet long ago.
  clock().advance_ms(2999);
  ASSERT_TRUE(steps(1));
  EXPECT_EQ(attr(2, 46), context().attr(6));
  clock().advance_ms(1);
  ASSERT_TRUE(steps(1));
  // The mask 0x70 keeps the background of the usual attribute; the colour and the blink bit
  // replace the rest. From 0x0E this gives 0x8C.
  EXPECT_EQ(attr(2, 46), kLightRed | kBlinkBit | (context().attr(6) & 0x70));
  // Pausing a quiet line draws the port text as usual again.
  key(key::kF2);
  ASSERT_TRUE(steps(2));
  EXPECT_EQ(attr(2, 46), context().attr(6));
}

}  // namespace
}  // namespace qx::datadisp::testing
