// A teletype on a band of whole screen rows, as cdu uses the console: text is written at the
// region's own write position in the region's attribute, a line wraps after column 80, CR goes
// back to column 1, LF goes down a row, and passing the last row scrolls the band up by one row
// (the new bottom row blank). BS moves one column left (not past column 1), BEL rings the bell.
// Every write also moves the console's cursor, so the echo of typing appears where it belongs.
// Positions are absolute screen rows and columns; anything outside the band is clipped to it.
//
// Wrapping is immediate, as on the PC console: after a character lands in column 80 the write
// position is column 1 of the next row (scrolling if that row is past the band).
#pragma once

#include <cstdint>
#include <string_view>

#include "console.h"

namespace qx {

class TextRegion {
 public:
  // Rows top..bottom (clamped to 1..25); the write position starts at (top, 1).
  TextRegion(Console& console, int top, int bottom, std::uint8_t attr = 0x07);

  int top() const { return top_; }
  int bottom() const { return bottom_; }
  int row() const { return row_; }
  int col() const { return col_; }
  std::uint8_t attr() const { return attr_; }
  void set_attr(std::uint8_t attr) { attr_ = attr; }

  // Moves the write position (clamped into the band) and the console's cursor.
  void move_to(int row, int col);
  // Puts the console's cursor at the write position (after another region wrote elsewhere).
  void place_cursor();

  // Teletype output of CP437 bytes, control characters acted on as above.
  void write(std::string_view text);
  void put_char(std::uint8_t ch);

  // Blanks the band in the region's attribute and moves to (top, 1).
  void clear();
  // Blanks from the write position to the end of its row (the position stays).
  void clear_to_end_of_line();

  // One saved position (the PC console's wherex/wherey kept aside).
  void save_cursor();
  void restore_cursor();

 private:
  void line_feed();
  void scroll_up();

  Console& console_;
  int top_;
  int bottom_;
  std::uint8_t attr_;
  int row_;
  int col_ = 1;
  int saved_row_;
  int saved_col_ = 1;
};

}  // namespace qx
