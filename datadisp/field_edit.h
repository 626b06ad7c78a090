// The one-line text entry of the setup editor, the control menu's entry boxes and the data-log
// configuration screen. The caller places the write position and the cursor at the start of
// the field first; the entry echoes at the write position, keeping the cells' attributes.
//
//  - printable characters (0x20..0x7E) are stored and echoed; typing the width-th character
//    blanks the `width` columns of the field, goes back to its first column and starts over,
//    so an entry holds at most width - 1 characters;
//  - Backspace (0x08, and 0x7F from terminals) steps back one character and blanks it on the
//    screen; at the start of the field it does nothing;
//  - Enter ends the entry with the text typed (empty for Enter alone);
//  - a key without a character (cursor, page and function keys) and Tab end it with the key;
//  - Esc abandons it; other control characters are ignored.
#pragma once

#include <cstdint>
#include <string>

#include "text_windows.h"

namespace qx::datadisp {

struct FieldEntry {
  enum class Kind : std::uint8_t { escape, key, text };
  Kind kind = Kind::escape;
  std::uint8_t scan = 0;  // kind == key: the key's scan code (Tab gives 9)
  std::string text;       // kind == text: exactly the characters typed, without the Enter

  bool escaped() const { return kind == Kind::escape; }
  bool is_key(std::uint16_t code) const { return kind == Kind::key && scan == (code >> 8); }
  bool is_text() const { return kind == Kind::text; }
};

// `row` is the field's row (the write position's row at the call); waits on the keyboard.
FieldEntry field_edit(TextWindows& windows, int row, int width);

}  // namespace qx::datadisp
