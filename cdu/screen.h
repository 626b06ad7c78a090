// The cdu screen: the fixed top part (banner, menu, prompt line, error line, separator with the
// log indicator) in the text region of rows 1-9, and the receive area, a text region of its own
// (rows 10-25) that wraps long lines and scrolls. The hardware cursor belongs to the top region;
// the receive area keeps its own position between frames.
#pragma once

#include <string_view>

#include "console.h"
#include "text_region.h"

namespace qx::cdu {

class CduScreen {
 public:
  static constexpr int kPromptRow = 7, kPromptCol = 15, kPromptWidth = 64;
  static constexpr int kErrorRow = 8, kErrorCol = 22, kErrorWidth = 59;
  static constexpr int kSeparatorRow = 9, kSeparatorEnd = 79;
  static constexpr int kReceiveTop = 10, kReceiveBottom = 25;

  explicit CduScreen(Console& console);

  // Clears the screen and draws the banner, the menu, "Last Error: " and the separator.
  void draw();

  void show_prompt(std::string_view text);
  void show_error(std::string_view text);
  // Text for the receive area (CR and LF act as such), continuing where the last text ended.
  void show_received(std::string_view text);

  // Teletype output of one typed character at the cursor.
  void echo(char c);
  // Takes back the character left of the cursor: left, a blank, left again.
  void erase_back();
  void bell() { console_.bell(); }

  // " Logging to -> NAME" ending at column 79; a name too long for the row shows its tail.
  void show_log_indicator(std::string_view name);
  // The separator's characters again where the indicator was.
  void clear_log_indicator();

  // The whole screen as the active region and the cursor on row 25, column 1 (at exit).
  void finish();

 private:
  void put_text(int row, int col, std::string_view text);

  Console& console_;
  TextRegion top_;
  TextRegion receive_;
  int indicator_length_ = 0;
};

}  // namespace qx::cdu
