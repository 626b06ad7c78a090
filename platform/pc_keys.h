// PC key codes for characters, as the PC keyboard (US layout) produced them: the key's scan
// code in the high byte, the character in the low byte. Used by the terminal console to turn
// typed characters into key codes and by tests to script typing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qx {

// The code of a key that types `ch`: ASCII characters and control characters get their key's
// scan code ('a' 0x1E61, Enter 0x1C0D, Tab 0x0F09, Esc 0x011B, both 0x08 and 0x7F give
// Backspace 0x0E08); code page 437 characters from 0x80 come as on the PC's Alt+keypad entry,
// with scan code 0.
std::uint16_t pc_key_for_char(std::uint8_t ch);

// Alt held with the key that types `ch` (letters, digits, '-', '='): scan code, character 0.
// 0 when the PC keyboard had no such code.
std::uint16_t pc_alt_key_for_char(std::uint8_t ch);

// The codes for typing a CP437 text, one per character.
std::vector<std::uint16_t> pc_keys_for_text(std::string_view text);

}  // namespace qx
