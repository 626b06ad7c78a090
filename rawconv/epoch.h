// The converter's epochs and their two text lines. The epoch assembly (81, 82, 83 -> one epoch)
// is the epoch library's (receiver_epoch.h); this is its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "receiver_epoch.h"

namespace qx::rawconv {

using EpochState = qx::Epoch;
using ChannelState = qx::EpochChannel;

// Applies one valid frame (from the log frame walk) to the state. Returns true when the frame
// completes an epoch, whose lines are then due.
inline bool apply_frame(EpochState& state, std::span<const std::uint8_t> frame) {
  return add_to_epoch(state, frame);
}

// The DOP item's number: the DOP rounded half up, as the conversion truncates dop + 0.5.
int rounded_dop(float dop);

// Room enough for either line of any epoch (about 260 bytes at most) and the scratch room of the
// item writers after the last item.
inline constexpr std::size_t kMaxLineLength = 512;

// Writes the epoch's lines (each ending in CR LF) and returns their ends. The PVT line repeats the
// report line's tow, position and velocity, so both are written in one pass.
struct LineEnds {
  char* report;
  char* pvt;
};
LineEnds format_epoch(const EpochState& state, char* report, char* pvt);

// The three header lines of the report file.
std::string_view report_header();

}  // namespace qx::rawconv
