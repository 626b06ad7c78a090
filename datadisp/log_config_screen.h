// Screen 5, CONFIGURE DATA LOG: the 36 log configuration items (data log lines 0..29, raw log
// message types 30..35) with their OFF/ON texts, the editor that moves between them and flips
// them (F2), Save (F3) and Retrieve (F4) of "logs.dat". Rows 2 and 24 hold the traffic
// indicators.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace qx::datadisp {

struct Context;
class Screen;

// The item selected after `key` (a PC key code) in the editor, from `item` 0..35: Up and Down
// step with wrap-around, Left and Right go to the same row of the other column. Other keys
// keep the item.
int log_config_next_item(int item, std::uint16_t key);

// "OFF" or "ON " (a trailing space) for a flag; any non-zero word is ON.
std::string_view log_config_value_text(std::uint16_t flag);

std::unique_ptr<Screen> make_log_config_screen(Context& context);

}  // namespace qx::datadisp
