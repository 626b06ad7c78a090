/*
 * Turns one terminal input into a 16-bit PC key code with the scan code in the high byte and the
 * character in the low byte. Library key codes go to function_key or to a linear search of kKeys,
 * and characters go to the maps of pc_keys.h and cp437.h. Nothing is stored between calls.
 */
#include "terminal_keys.h"

#include <curses.h>

#include "cp437.h"
#include "pc_keys.h"

namespace qx {
namespace {

std::uint16_t scan_only(int scan) { return static_cast<std::uint16_t>(scan << 8); }

// Function keys as terminfo numbers them: F13-F24 are shifted, F25-F36 with Ctrl, F49-F60
// with Alt (the xterm convention).
std::uint16_t function_key(int n, bool alt) {
  // Alt+F1 arrives as 1, becomes 49 and gives 0x6800, the same code as a terminal that sends F49
  // itself.
  if (alt && n >= 1 && n <= 12) n += 48;
  if (n >= 1 && n <= 10) return scan_only(0x3B + n - 1);
  if (n == 11 || n == 12) return scan_only(0x85 + n - 11);
  if (n >= 13 && n <= 22) return scan_only(0x54 + n - 13);
  if (n == 23 || n == 24) return scan_only(0x87 + n - 23);
  if (n >= 25 && n <= 34) return scan_only(0x5E + n - 25);
  if (n == 35 || n == 36) return scan_only(0x89 + n - 35);
  if (n >= 49 && n <= 58) return scan_only(0x68 + n - 49);
  if (n == 59 || n == 60) return scan_only(0x8B + n - 59);
  return 0;
}

struct KeyRow {
  int curses_key;
  std::uint16_t plain;
  std::uint16_t alt;
};

constexpr KeyRow kKeys[] = {
    {KEY_UP, 0x4800, 0x9800},    {KEY_DOWN, 0x5000, 0xA000},  {KEY_LEFT, 0x4B00, 0x9B00},
    {KEY_RIGHT, 0x4D00, 0x9D00}, {KEY_PPAGE, 0x4900, 0x9900}, {KEY_NPAGE, 0x5100, 0xA100},
    {KEY_HOME, 0x4700, 0x9700},  {KEY_END, 0x4F00, 0x9F00},   {KEY_IC, 0x5200, 0xA200},
    {KEY_DC, 0x5300, 0xA300},    {KEY_BACKSPACE, 0x0E08, 0x0E00}, {KEY_ENTER, 0x1C0D, 0x1C00},
    {KEY_BTAB, 0x0F00, 0},       {KEY_A1, 0x4700, 0x9700},    {KEY_A3, 0x4900, 0x9900},
    {KEY_B2, 0x4C00, 0},         {KEY_C1, 0x4F00, 0x9F00},    {KEY_C3, 0x5100, 0xA100},
    {KEY_FIND, 0x4700, 0x9700},  {KEY_SELECT, 0x4F00, 0x9F00},
};

}  // namespace

std::uint16_t pc_key_from_terminal(TerminalInput input, bool alt) {
  if (input.is_key) {
    // The numbers without a PC code, F37-F48 and F61-F63, pass this range test and come back from
    // function_key as 0.
    if (input.value >= KEY_F(1) && input.value <= KEY_F(63)) {
      return function_key(input.value - KEY_F(0), alt);
    }
    for (const KeyRow& row : kKeys) {
      if (row.curses_key == input.value) return alt ? row.alt : row.plain;
    }
    return 0;
  }
  const int ch = input.value;
  // A negative value would pass the ASCII test below and be cut to an unrelated byte.
  if (ch < 0) return 0;
  if (alt) {
    if (ch == 0x7F || ch == 0x08) return 0x0E00;
    if (ch == '\r') return 0x1C00;
    return ch < 0x80 ? pc_alt_key_for_char(static_cast<std::uint8_t>(ch)) : 0;
  }
  if (ch < 0x80) return pc_key_for_char(static_cast<std::uint8_t>(ch));
  // With false, a typed right arrow does not turn into control code 0x1A.
  if (const auto code = unicode_to_cp437(static_cast<char32_t>(ch), false)) return *code;
  return 0;
}

}  // namespace qx
