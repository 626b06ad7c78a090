// The lines of a data log record: one text per configuration item 0..29, made from the
// receiver state, the setup record in use and the field texts the main data screen showed at
// its last refresh (so a record written while another screen is shown repeats those texts).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "receiver_state.h"

namespace qx::datadisp {

class MainScreen;

inline constexpr int kDataLogItems = 30;

// The main data screen's texts that records carry, with their spaces.
struct MainScreenTexts {
  std::string_view fix_time, utc_time, fix, mode, older_5s, older_20s, rtcm_in, rtcm_fix, dr;
  std::array<std::string_view, kChannelCount> stat{};
};

MainScreenTexts main_screen_texts(const MainScreen& screen);

// "K/H", "M/H", "KTS", "M/S", "F/S" for units index 0..4 (output_format bits 0-3), "???"
// for the indices the receiver does not define.
std::string_view velocity_units_text(unsigned index);

// The text of item 0..29, ending in CR LF, or nothing when the item has no line in the current
// position or velocity format (or output_format bit 7 is set): that is not a failure.
std::optional<std::string> data_log_item_text(int item, const ReceiverState& state,
                                              const MainScreenTexts& texts);

}  // namespace qx::datadisp
