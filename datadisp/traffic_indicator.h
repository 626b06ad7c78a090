// The message traffic indicators of screens 3, 4 and 5: the last frame of each type and
// sub-type, received ('R') or sent ('S'), as "tt ss D" in a fixed slot of row 2 (receiver
// output messages) or row 24 (host commands).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "message_decoder.h"

namespace qx::datadisp {

struct Context;

struct TrafficSlot {
  int row = 0;
  int col = 0;
};

// The slot of a frame with this type byte (byte 4) and byte 5; nothing for a frame without one.
std::optional<TrafficSlot> traffic_slot(std::uint8_t type, std::uint8_t sub);

// "8501 R": the two bytes as lower-case hexadecimal, a space and the direction letter.
std::string traffic_text(std::uint8_t type, std::uint8_t sub, TrafficDirection direction);

// The indicator of the shown screen: it writes only on screens 3, 4 and 5, and on screen 5
// only received frames and message requests (commands sent from there show nothing).
std::unique_ptr<TrafficIndicator> make_screen_traffic_indicator(Context& context);

}  // namespace qx::datadisp
