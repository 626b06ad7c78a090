/*
 * Maps a frame's type and sub-type bytes to a fixed screen position and writes a short tag there,
 * so each slot keeps the latest frame that used it. Frames enter through traffic_indicator_show,
 * which filters by screen and direction; the private show then looks up the slot and drops frames
 * that have none. The screen index is read from the shared Context on each call, so a change of
 * screen takes effect at once.
 */
#include "traffic_indicator.h"

#include <cstdio>

#include "context.h"

namespace qx::datadisp {

namespace {

constexpr std::uint8_t kMessageRequest = 0x02;
constexpr int kOutputRow = 2, kCommandRow = 24;

bool is_traffic_screen(int screen) { return screen >= 3 && screen <= 5; }

class ScreenTrafficIndicator final : public TrafficIndicator {
 public:
  explicit ScreenTrafficIndicator(Context& context) : context_(context) {}

  void traffic_indicator_show(std::span<const std::uint8_t> frame,
                              TrafficDirection direction) override {
    const int screen = context_.screen_index;
    // Bytes 4 and 5 are read below, so a frame needs at least six bytes.
    if (!is_traffic_screen(screen) || frame.size() < 6) return;
    const std::uint8_t type = frame[4];
    // The command senders show commands on the setup screens only; message requests (from the
    // decoder's reply and the setup record requests) show on all three.
    if (direction == TrafficDirection::sent && screen == 5 && type != kMessageRequest) return;
    show(type, frame[5], direction);
    // A message request also marks the slot of the message it asks for.
    if (type == kMessageRequest && frame.size() >= 8) {
      const std::optional<TrafficSlot> slot = traffic_slot(frame[6], frame[7]);
      // Only output messages get the second mark. A sent request for 85 01 writes "0200 S" in row
      // 24 and "8501 S" in row 2.
      if (slot && slot->row == kOutputRow) show(frame[6], frame[7], direction);
    }
  }

 private:
  void show(std::uint8_t type, std::uint8_t sub, TrafficDirection direction) {
    const std::optional<TrafficSlot> slot = traffic_slot(type, sub);
    if (!slot) return;
    context_.windows.put_text(slot->row, slot->col, kKeepAttr, traffic_text(type, sub, direction));
  }

  Context& context_;
};

}  // namespace

std::optional<TrafficSlot> traffic_slot(std::uint8_t type, std::uint8_t sub) {
  switch (type) {
    case 0x81:
      return TrafficSlot{kOutputRow, 3};
    case 0x82:
      if (sub == 1) return TrafficSlot{kOutputRow, 10};
      if (sub == 2) return TrafficSlot{kOutputRow, 17};
      return std::nullopt;
    case 0x83:
      return TrafficSlot{kOutputRow, 24};
    case 0x84:
      return TrafficSlot{kOutputRow, 31};
    case 0x85:
      if (sub == 0) return TrafficSlot{kOutputRow, 38};
      if (sub == 1) return TrafficSlot{kOutputRow, 45};
      return std::nullopt;
    case 0x86:
      return TrafficSlot{kOutputRow, 52};
    case 0x01:
      if (sub == 0) return TrafficSlot{kCommandRow, 3};
      if (sub == 1) return TrafficSlot{kCommandRow, 10};
      return std::nullopt;
    case 0x02:
      return TrafficSlot{kCommandRow, 18};
    case 0x03:
      // Sub-types 0 to 3 land in columns 24, 31, 38 and 45: six characters of text and one blank
      // each.
      if (sub <= 3) return TrafficSlot{kCommandRow, 24 + 7 * sub};
      return std::nullopt;
    case 0x04:
      return TrafficSlot{kCommandRow, 52};
    case 0x05:
      if (sub == 0) return TrafficSlot{kCommandRow, 59};
      if (sub == 1) return TrafficSlot{kCommandRow, 66};
      return std::nullopt;
    case 0x06:
      return TrafficSlot{kCommandRow, 73};
    default:
      return std::nullopt;
  }
}

std::string traffic_text(std::uint8_t type, std::uint8_t sub, TrafficDirection direction) {
  // Four hex digits, a space, the letter and the terminator take seven bytes, so nothing is cut.
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x %c", type, sub,
                direction == TrafficDirection::received ? 'R' : 'S');
  return text;
}

// The indicator keeps a reference, so the Context must outlive it.
std::unique_ptr<TrafficIndicator> make_screen_traffic_indicator(Context& context) {
  return std::make_unique<ScreenTrafficIndicator>(context);
}

}  // namespace qx::datadisp
