// Terminal input to PC key codes. The terminal library delivers either a character (as Unicode)
// or one of its key codes (function, cursor and editing keys); an Escape that arrives together
// with the next key is that key with Alt held. Pure, so the key map is tested without a
// terminal.
#pragma once

#include <cstdint>

namespace qx {

struct TerminalInput {
  bool is_key = false;  // true: `value` is a terminal library key code, else a character
  int value = 0;
};

// The PC code of the input, or 0 when the PC keyboard had no code for it (the input is then
// dropped; with `alt` the caller delivers Esc and the key alone instead). Characters outside
// ASCII become their code page 437 character (scan code 0) where it has one.
std::uint16_t pc_key_from_terminal(TerminalInput input, bool alt);

}  // namespace qx
