/*
 * Writes text onto a band of console rows and keeps its own write position there. write feeds
 * put_char byte by byte; printable bytes go into cells, control bytes move the position, and
 * line_feed scrolls once the last row is reached. The row stays within top_ to bottom_ and the
 * column within 1 to kScreenCols, so cell writes need no further check.
 */
#include "text_region.h"

#include <algorithm>

namespace qx {

// top_ must be initialised first, since it is the lower limit for bottom_: top 30 and bottom 10
// both become 25.
TextRegion::TextRegion(Console& console, int top, int bottom, std::uint8_t attr)
    : console_(console),
      top_(std::clamp(top, 1, kScreenRows)),
      bottom_(std::clamp(bottom, top_, kScreenRows)),
      attr_(attr),
      row_(top_),
      saved_row_(top_) {}

void TextRegion::move_to(int row, int col) {
  row_ = std::clamp(row, top_, bottom_);
  col_ = std::clamp(col, 1, kScreenCols);
  place_cursor();
}

void TextRegion::place_cursor() { console_.set_cursor(row_, col_); }

void TextRegion::write(std::string_view text) {
  for (char c : text) put_char(static_cast<std::uint8_t>(c));
}

void TextRegion::put_char(std::uint8_t ch) {
  switch (ch) {
    case '\r':
      col_ = 1;
      break;
    case '\n':
      line_feed();
      break;
    case '\b':
      if (col_ > 1) --col_;
      break;
    case 0x07:
      console_.bell();
      break;
    default:
      console_.put_cell(row_, col_, Cell{ch, attr_});
      if (++col_ > kScreenCols) {
        col_ = 1;
        line_feed();
      }
      break;
  }
  place_cursor();
}

// The column is kept, so starting a fresh line takes CR as well as LF.
void TextRegion::line_feed() {
  if (row_ < bottom_) {
    ++row_;
  } else {
    scroll_up();
  }
}

void TextRegion::scroll_up() {
  // Going downwards, each row is read before it is overwritten; cells keep their own attributes. A
  // one-row band skips this loop and is only blanked.
  for (int row = top_; row < bottom_; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      console_.put_cell(row, col, console_.cell(row + 1, col));
    }
  }
  for (int col = 1; col <= kScreenCols; ++col) console_.put_cell(bottom_, col, Cell{' ', attr_});
}

void TextRegion::clear() {
  for (int row = top_; row <= bottom_; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) console_.put_cell(row, col, Cell{' ', attr_});
  }
  move_to(top_, 1);
}

void TextRegion::clear_to_end_of_line() {
  for (int col = col_; col <= kScreenCols; ++col) console_.put_cell(row_, col, Cell{' ', attr_});
}

void TextRegion::save_cursor() {
  saved_row_ = row_;
  saved_col_ = col_;
}

void TextRegion::restore_cursor() { move_to(saved_row_, saved_col_); }

}  // namespace qx
