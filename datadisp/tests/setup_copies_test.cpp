// Screen 4: the receiver's two setup records side by side, asked for on entry and on F2.
#include <gtest/gtest.h>

#include "datadisp_fixture.h"

namespace qx::datadisp::testing {
namespace {

// The two requests differ in the record number, 00 or 01, and in the byte after it, the exclusive
// or of all bytes before: 06, 02 and 85 give 81, and with 01 it is 80.
constexpr const char* kRequests = "24 24 00 06 02 00 85 00 81 0A 24 24 00 06 02 00 85 01 80 0A";

// Message 85: sub-type, rates 81..84, PDOP cutoff x 100, mask, minimum signal, averaging,
// local offset (quarter hours), position format, datum, velocity format, units, mode, flags.
Bytes setup_record(std::uint8_t sub_type, std::initializer_list<std::uint8_t> body) {
  Bytes frame = make_frame(0x85, 24);
  set_bytes(frame, 5, {sub_type});
  set_bytes(frame, 6, body);
  return frame;
}

// 0x01F4 is 500, shown as 5.00; 0xFC is -4 quarter hours, shown as -1.00; the flags 0x05, lowest
// bit first, show ON, OFF, ON, OFF.
const Bytes kRecord0 = setup_record(0, {1, 2, 3, 1, 0x01, 0xF4, 10, 20, 30, 0xFC, 3, 7, 1, 4, 2, 0x05});
// The 9 lies outside the units table, so that row stays blank. The offset 8 shows as 2.00 hours
// and the flags 0x0A as OFF, ON, OFF, ON.
const Bytes kRecord1 = setup_record(1, {5, 5, 5, 5, 0x03, 0xE8, 5, 0, 0, 0x08, 0, 0, 0, 9, 0, 0x0A});
const Bytes kStatus = make_frame(0x84, 24);  // the redraw trigger once the rates are 1 (or 5)

class SetupCopiesTest : public DatadispFixture {
 protected:
  void show_copies_screen() {
    start();
    // Drops what was sent during the start, so that sent_hex() holds only the requests made on
    // entering the screen.
    clear_sent();
    type("5");
  }
  // Record 0 has its values at column 25 and record 1 at column 65, ten characters wide.
  std::string column(int col, int row_) { return text_at(row_, col, 10); }
};

TEST_F(SetupCopiesTest, EnteringAsksForBothRecordsUnderTheirHeadingsAndLabels) {
  show_copies_screen();
  run();
  EXPECT_EQ(sent_hex(), kRequests);
  EXPECT_TRUE(shows(1, " --== SETUP VALUES ==-- "));
  EXPECT_TRUE(shows(25, " F1/Ctrl F2/Update F9/Swap F10/Exit "));
  EXPECT_EQ(text_at(3, 14, 14), "NVRAM DEFAULTS");
  EXPECT_EQ(text_at(3, 54, 12), "RAM DEFAULTS");
  EXPECT_EQ(text_at(5, 5, 7), "TYPE 81");
  EXPECT_EQ(text_at(12, 45, 18), "VELOCITY AVERAGING");
  EXPECT_EQ(text_at(22, 5, 14), "FORCE ALTITUDE");
  EXPECT_EQ(text_at(22, 45, 14), "FORCE ALTITUDE");
  EXPECT_EQ(attr(22, 45), context().attr(3));
}

TEST_F(SetupCopiesTest, RecordsShowInTheirColumnsOnTheRedraw) {
  show_copies_screen();
  receive_later(concat({kRecord0, kRecord1, kStatus}));
  run();
  const char* left[] = {"1         ", "2         ", "3         ", "1         ", "5.00      ",
                        "10        ", "20        ", "30        ", "-1.00     ", "UTM/A     ",
                        "TOKYO     ", "NED       ", "F/S       ", "3D        ", "ON        ",
                        "OFF       ", "ON        ", "OFF       "};
  const char* right[] = {"5         ", "5         ", "5         ", "5         ", "10.00     ",
                         "5         ", "0         ", "0         ", "2.00      ", "L/L/AM    ",
                         "WGS-84    ", "S&H       ", "          ", "AUTO      ", "OFF       ",
                         "ON        ", "OFF       ", "ON        "};
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(column(25, 5 + i), left[i]);
    EXPECT_EQ(column(65, 5 + i), right[i]);
  }
  // Drawing a record clears its flag, so a later redraw leaves it alone until it arrives again.
  EXPECT_EQ(context().state.setup_updated, (std::array<std::uint16_t, 2>{0, 0}));
}

TEST_F(SetupCopiesTest, FlagsSetBeforeEnteringAreClearedAndShowNothing) {
  start();
  // Read on another screen, this record sets its flag before the entry. Entering drops the flag,
  // so the redraw finds nothing to draw.
  receive(kRecord0);
  steps(1);
  ASSERT_EQ(context().state.setup_updated[0], 1);
  type("5");
  receive_later(kStatus);
  run();
  EXPECT_EQ(column(25, 5), "          ");
}

TEST_F(SetupCopiesTest, OnlyAnUpdatedRecordIsDrawnAgain) {
  show_copies_screen();
  receive_later(concat({kRecord0, kStatus}));
  // Changes record 1 without raising its flag: the second redraw must leave the right column blank
  // although the value is new.
  then([this] { context().state.setup_record[1].rate_81 = 9; });
  receive_later(kStatus);
  run();
  EXPECT_EQ(column(25, 5), "1         ");
  EXPECT_EQ(column(65, 5), "          ");
}

TEST_F(SetupCopiesTest, F2BlanksBothColumnsAndAsksAgain) {
  show_copies_screen();
  receive_later(concat({kRecord0, kRecord1, kStatus}));
  type("xxx");  // dropped keys: one pass, and one frame, each
  then([this] {
    ASSERT_EQ(column(25, 5), "1         ");
    // Forgets the entry's requests; the ones compared below are then F2's own.
    clear_sent();
  });
  key(key::kF2);
  run();
  EXPECT_EQ(sent_hex(), kRequests);
  for (int r = 5; r <= 22; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(column(25, r), "          ");
    EXPECT_EQ(column(65, r), "          ");
  }
  EXPECT_EQ(text_at(15, 5, 5), "DATUM") << "labels stay";
}

TEST_F(SetupCopiesTest, F2IsRefusedWhileALogIsOn) {
  FakeLogs& logs = fake_logs();
  // A log in error counts as on here, so F2 sends nothing.
  logs.raw = LogState::error;
  show_copies_screen();
  then([this] { clear_sent(); });
  key(key::kF2);
  run();
  EXPECT_EQ(sent_hex(), "");
}

}  // namespace
}  // namespace qx::datadisp::testing
