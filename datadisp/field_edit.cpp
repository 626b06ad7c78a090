#include "field_edit.h"

namespace qx::datadisp {

FieldEntry field_edit(TextWindows& windows, int row, int width) {
  const int start_col = windows.write_col();
  std::string typed;
  for (;;) {
    const std::uint16_t code = windows.key_read();
    const auto ch = static_cast<std::uint8_t>(code & 0xFF);
    if (ch == 0) return FieldEntry{FieldEntry::Kind::key, static_cast<std::uint8_t>(code >> 8), {}};
    if (ch >= 0x20 && ch <= 0x7E) {
      typed.push_back(static_cast<char>(ch));
      windows.put_chars(kKeepAttr, 1, typed.substr(typed.size() - 1));
      windows.set_cursor();
      if (static_cast<int>(typed.size()) >= width) {
        windows.fill_area(row, start_col, 1, width, kKeepAttr, ' ');
        windows.goto_cell(row, start_col);
        windows.set_cursor();
        typed.clear();
      }
      continue;
    }
    switch (ch) {
      case 0x0D:
        return FieldEntry{FieldEntry::Kind::text, 0, typed};
      case 0x08:
      case 0x7F:
        if (!typed.empty()) {
          typed.pop_back();
          // Back onto the last character and blank it; fill_here leaves the write position
          // where it is, so the next character lands in that cell.
          windows.move_cell(0, -1);
          windows.fill_here(1, 1, kKeepAttr, ' ');
          windows.set_cursor();
        }
        break;
      case 0x09:
        return FieldEntry{FieldEntry::Kind::key, 9, {}};
      case 0x1B:
        return FieldEntry{};
      default:
        break;  // other control characters and CP437 characters from 0x80
    }
  }
}

}  // namespace qx::datadisp
