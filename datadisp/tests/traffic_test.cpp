// The message traffic indicators: the slot table, where they show (screens 3, 4 and 5 only;
// commands sent on screen 5 not), the message request's second slot, and short frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "context.h"
#include "datadisp_fixture.h"
#include "log_frames.h"
#include "traffic_indicator.h"

namespace qx::datadisp::testing {
namespace {

TEST(TrafficSlots, Table) {
  struct Case {
    std::uint8_t type, sub;
    int row, col;  // 0: no slot
  };
  const std::vector<Case> cases = {
      {0x81, 7, 2, 3},    {0x82, 1, 2, 10},   {0x82, 2, 2, 17},   {0x82, 3, 0, 0},
      {0x82, 0, 0, 0},    {0x83, 0, 2, 24},   {0x84, 9, 2, 31},   {0x85, 0, 2, 38},
      {0x85, 1, 2, 45},   {0x85, 2, 0, 0},    {0x86, 0, 2, 52},   {0x01, 0, 24, 3},
      {0x01, 1, 24, 10},  {0x01, 2, 0, 0},    {0x02, 0, 24, 18},  {0x03, 0, 24, 24},
      {0x03, 1, 24, 31},  {0x03, 2, 24, 38},  {0x03, 3, 24, 45},  {0x03, 4, 0, 0},
      {0x04, 1, 24, 52},  {0x05, 0, 24, 59},  {0x05, 1, 24, 66},  {0x05, 2, 0, 0},
      {0x06, 2, 24, 73},  {0x07, 0, 0, 0},    {0x00, 0, 0, 0},    {0x87, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.type) << "/" << int(c.sub));
    const auto slot = traffic_slot(c.type, c.sub);
    ASSERT_EQ(slot.has_value(), c.row != 0);
    if (slot) {
      EXPECT_EQ(slot->row, c.row);
      EXPECT_EQ(slot->col, c.col);
    }
  }
  EXPECT_EQ(traffic_text(0x85, 0x01, TrafficDirection::received), "8501 R");
  EXPECT_EQ(traffic_text(0x0A, 0xBC, TrafficDirection::sent), "0abc S");
}

class TrafficTest : public DatadispFixture {
 protected:
  void show(const Bytes& frame, TrafficDirection direction) {
    program().traffic().traffic_indicator_show(frame, direction);
  }
  // The receiver asks for setup record `sub` to be requested (the decoder answers).
  static Bytes ask_for_record(std::uint8_t sub) {
    Bytes f{0x24, 0x24, 0x00, 0x04, 0x01, sub, 0x00, 0x0A};
    append_checksum(f, 6);
    return f;
  }
};

TEST_F(TrafficTest, ReceivedFramesOnScreen4NotOnScreen0) {
  receive_later(msg85(1));
  key('5');
  receive_later(msg85(1));
  run();
  EXPECT_EQ(text_at(2, 45, 6), "8501 R");
  key('1');
  run();
  const std::string status = row(2);
  receive(msg85(1));
  run();
  EXPECT_EQ(row(2), status);  // screen 0 keeps its status line
}

TEST_F(TrafficTest, MessageRequestMarksTheRequestedSlot) {
  for (const char screen : {'4', '5', '6'}) {
    SCOPED_TRACE(screen);
    key(static_cast<std::uint16_t>(screen));
    receive_later(ask_for_record(1));
    run();
    EXPECT_EQ(text_at(24, 10, 6), "0101 R");
    EXPECT_EQ(text_at(24, 18, 6), "0200 S");
    EXPECT_EQ(text_at(2, 45, 6), "8501 S");
  }
  key('3');  // the raw view shows the frame, no indicator is written
  receive_later(ask_for_record(0));
  run();
  EXPECT_EQ(text_at(2, 38, 6), std::string(6, ' '));
}

TEST_F(TrafficTest, FramesWithoutASlotWriteNothing) {
  key('5');
  run();
  const std::string before = rows(1, 25);
  Bytes time3 = msg82(3);
  show(time3, TrafficDirection::received);
  CommandFrame unknown;
  unknown.bytes = {0x24, 0x24, 0x00, 0x04, 0x07, 0x00, 0x00, 0x0A};
  unknown.size = 8;
  show(Bytes(unknown.bytes.begin(), unknown.bytes.begin() + 8), TrafficDirection::sent);
  show(Bytes{0x24, 0x24, 0x00, 0x02, 0x81}, TrafficDirection::received);  // no byte 5
  EXPECT_EQ(rows(1, 25), before);
}

// A message request shorter than 8 bytes has no requested type: its own slot only.
TEST_F(TrafficTest, ShortRequestHasNoSecondSlot) {
  key('5');
  run();
  const std::string row2 = row(2);
  show(Bytes{0x24, 0x24, 0x00, 0x03, 0x02, 0x00, 0x85}, TrafficDirection::sent);
  EXPECT_EQ(text_at(24, 18, 6), "0200 S");
  EXPECT_EQ(row(2), row2);
}

// Commands go out through send_and_check: shown on the setup screens, not on screen 5.
TEST_F(TrafficTest, CommandsSentShowOnScreens3And4Only) {
  struct Case {
    char screen;
    bool shown;
  };
  for (const Case c : {Case{'4', true}, Case{'5', true}, Case{'6', false}, Case{'1', false}}) {
    SCOPED_TRACE(c.screen);
    key(static_cast<std::uint16_t>(c.screen));
    run();
    const std::string before = text_at(24, 73, 6);
    CommandFrame restart = restart_command(2);
    send_and_check(context(), restart);
    EXPECT_EQ(text_at(24, 73, 6), c.shown ? "0602 S" : before);
  }
}

}  // namespace
}  // namespace qx::datadisp::testing
