// The epoch state of the converter and its two text lines.
//
// A fix (type 81) and a time (type 82) are kept until a tracking message (type 83) closes the
// epoch: with both present it gives one report line and one PVT line from the latest 81 and 82,
// otherwise it only clears them. Frames of these types whose length is not their type's are
// skipped like any other frame, so no field is ever taken from bytes the frame does not hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qx::rawconv {

struct ChannelState {
  std::uint16_t state = 0;
  std::uint16_t prn = 0;
  std::uint16_t signal = 0;
};

struct EpochState {
  static constexpr std::size_t kFixPrns = 10;
  static constexpr std::size_t kChannels = 10;

  std::uint16_t have = 0;            // bit 0 a fix since the last epoch, bit 1 a time
  std::uint8_t position_format = 0;  // type 81 byte 5 & 0x60
  std::uint8_t velocity_format = 0;  // type 81 byte 5 & 0x10
  std::uint8_t dr = 0;
  std::uint8_t new_fix = 0;
  std::int32_t tow = 0;  // milliseconds
  std::int32_t previous_tow = 0;
  std::int32_t pos_a = 0;
  std::int32_t pos_b = 0;
  std::int32_t pos_c = 0;
  std::int16_t vel_a = 0;
  std::int16_t vel_b = 0;
  std::int16_t vel_c = 0;
  float pdop = 0;
  float hdop = 0;
  float vdop = 0;
  std::uint16_t err = 0;
  std::uint16_t fix_sats = 0;
  std::array<std::uint8_t, kFixPrns> fix_prn{};
  std::int32_t tod = 0;  // seconds of the day from the time message
  std::uint16_t tracked = 0;
  std::array<ChannelState, kChannels> channel{};
};

// Position formats (type 81 byte 5 bits 5-6) and the north/east/down velocity bit.
inline constexpr std::uint8_t kPositionUtm = 0x60;
inline constexpr std::uint8_t kPositionEcef = 0x40;
inline constexpr std::uint8_t kVelocityNed = 0x10;

// Applies one valid frame (from the log frame walk) to the state. Returns true when the frame
// completes an epoch, whose lines are then due.
bool apply_frame(EpochState& state, std::span<const std::uint8_t> frame);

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
