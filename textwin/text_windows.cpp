/*
 * Draws windows straight into the console's cells and keeps, for each open window, a copy of the
 * cells it covered. The windows form a stack: opening saves, draws and pushes, closing puts the
 * saved cells back and pops, so only the newest can be closed. Character output passes through
 * write_cell, which clips at the screen edge. A notice row lies over the windows and is taken away
 * before the stack changes. Fatal errors unwind the stack, show a box and throw.
 */
#include "text_windows.h"

#include <algorithm>
#include <new>

#include "memory_info.h"

namespace qx {
namespace {

// Indexed by fatal code, so the order must follow FatalCode; entry 0 is a filler because codes
// start at 1.
constexpr std::array<std::string_view, 9> kMessages = {
    "",
    "Not enough Heap space!",
    "Too many windows!",
    "Too many virtual windows!",
    "Perm window out of order!",
    "No window to remove!",
    "Hidden window not found!",
    "Virtual screen not found!",
    "Video page not available!",
};

// Frame character positions in a style entry.
enum : int { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

// Plain division rounds toward zero, which would move text wider than its span one column right.
// For 8 characters in columns 1 to 5 the value is -3: this gives -2, so the text starts at column
// -1, not 0.
int floor_div2(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Text up to its first zero byte, as the layer's strings end there.
std::string_view c_text(std::string_view text) {
  const std::size_t end = text.find('\0');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

std::string_view fatal_message(int code) {
  if (code < 1 || code >= static_cast<int>(kMessages.size())) return {};
  return kMessages[static_cast<std::size_t>(code)];
}

// The base class is initialised first, so it copies lines[0] before the array is moved from.
FatalError::FatalError(int fatal_code, std::array<std::string, 3> fatal_lines)
    : std::runtime_error(fatal_lines[0]), code(fatal_code), lines(std::move(fatal_lines)) {}

std::string FatalError::report() const {
  return lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n';
}

TextWindows::TextWindows(Console& console, std::size_t heap_cells)
    : console_(console), heap_cells_(heap_cells) {
  screen_init();
}

// A notice on show is forgotten too, its cells left as they are. The default Window pushed here
// covers the screen and has no saved cells; it is not counted by open_windows(), and it keeps
// windows_.back() valid when no window is open.
void TextWindows::screen_init() {
  notice_row_ = 0;
  notice_under_.clear();
  windows_.clear();
  windows_.emplace_back();
  saved_cells_ = 0;
  monochrome_ = console_.monochrome();
}

// Reads the cell first so that kKeepAttr can leave its attribute alone.
void TextWindows::write_cell(int row, int col, int attr, std::uint8_t ch) {
  if (!on_screen(row, col)) return;
  Cell cell = console_.cell(row, col);
  cell.ch = ch;
  if (attr != kKeepAttr) cell.attr = static_cast<std::uint8_t>(attr);
  console_.put_cell(row, col, cell);
}

void TextWindows::window_open(int top, int left, int rows, int cols, int text_attr,
                              int frame_attr, int style, int word) {
  open(top, left, rows, cols, text_attr, frame_attr, style, word, true);
}

// `checked` is false only for the fatal box, which must open whatever the limits say; otherwise a
// failure here would call fatal() again from within itself.
void TextWindows::open(int top, int left, int rows, int cols, int text_attr, int frame_attr,
                       int style, int word, bool checked) {
  // Comes before the cells are read, or the notice would be saved as part of the screen below.
  clear_notice();
  if (checked && open_windows() >= kMaxWindows) fatal(kFatalTooManyWindows);
  // A negative size would turn into a huge cell count. An empty window saves and draws nothing but
  // still takes a place on the stack.
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (top == 0) top = (kScreenRows - rows) / 2 + 1;
  if (left == 0) left = (kScreenCols - cols) / 2 + 1;

  Window window;
  window.top = top;
  window.left = left;
  window.rows = rows;
  window.cols = cols;
  window.text_attr = text_attr;
  window.frame_attr = frame_attr;
  window.style = style;
  window.word = word;
  window.write_row = top + 1;
  window.write_col = left + 1;
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // Cells beyond the screen edge count as well: a 10 by 30 window takes 300 wherever it lies.
  if (checked && cells > heap_cells_ - saved_cells_) fatal(kFatalHeap);
  try {
    // Reserving now makes a lack of memory show before anything is drawn.
    window.saved.reserve(cells);
  } catch (const std::bad_alloc&) {
    if (checked) fatal(kFatalHeap);
    throw;
  }
  // Off-screen positions are stored too, so that restore_and_pop can walk the same rows and
  // columns with a plain running index.
  for (int row = top; row < top + rows; ++row) {
    for (int col = left; col < left + cols; ++col) window.saved.push_back(console_.cell(row, col));
  }
  saved_cells_ += cells;

  const std::string_view frame = frame_style(style);
  const int bottom = top + rows - 1;
  const int right = left + cols - 1;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      int piece = -1;
      if (row == top) {
        // The left test comes first, so a window one column wide gets the left corner; likewise a
        // window one row high is drawn as a top line.
        piece = col == left ? kTopLeft : col == right ? kTopRight : kTop;
      } else if (row == bottom) {
        piece = col == left ? kBottomLeft : col == right ? kBottomRight : kBottom;
      } else if (col == left) {
        piece = kLeft;
      } else if (col == right) {
        piece = kRight;
      }
      if (piece < 0) {
        write_cell(row, col, text_attr, ' ');
      } else {
        const auto ch = static_cast<std::uint8_t>(frame[static_cast<std::size_t>(piece)]);
        write_cell(row, col, frame_attr, ch);
      }
    }
  }
  windows_.push_back(std::move(window));
}

// Works on the newest window. The text is cut to the width less two, which keeps both corners.
void TextWindows::window_title(int edge, int align, int attr, std::string_view text) {
  const Window& window = windows_.back();
  const int row = edge == 5 ? window.top + window.rows - 1 : window.top;
  const int right = window.left + window.cols - 1;
  text = c_text(text);
  const std::size_t room = static_cast<std::size_t>(std::max(window.cols - 2, 0));
  if (text.size() > room) text = text.substr(0, room);
  const int length = static_cast<int>(text.size());
  int col = 0;
  if (align == 8) {
    col = window.left + 1;
  } else if (align == 9) {
    col = right - length;
  } else {
    col = floor_div2(window.left + right - 1 - length) + 1;
  }
  // kKeepAttr here means the frame's attribute, not that of the cells, so a title written over a
  // coloured one takes the frame colour again.
  put_text(row, col, attr == kKeepAttr ? window.frame_attr : attr, text);
}

// Callers make sure a real window is open; popping the base window would leave windows_.back()
// without an element.
void TextWindows::restore_and_pop() {
  clear_notice();
  Window& window = windows_.back();
  std::size_t i = 0;
  for (int row = window.top; row < window.top + window.rows; ++row) {
    for (int col = window.left; col < window.left + window.cols; ++col) {
      console_.put_cell(row, col, window.saved[i++]);  // clipped at the screen edge
    }
  }
  // `window` refers to the last element, so its size has to be read before the pop.
  saved_cells_ -= window.saved.size();
  windows_.pop_back();
}

void TextWindows::window_close() {
  if (open_windows() == 0) fatal(kFatalNoWindow);
  restore_and_pop();
}

void TextWindows::put_text(int row, int col, int attr, std::string_view text) {
  for (char c : c_text(text)) write_cell(row, col++, attr, static_cast<std::uint8_t>(c));
}

void TextWindows::put_text_centered(int row, int left_col, int right_col, int attr,
                                    std::string_view text) {
  text = c_text(text);
  const int length = static_cast<int>(text.size());
  // An odd spare column goes to the right: 45 characters in columns 1 to 80 start at 35 / 2 + 1 =
  // 18, with 17 free before and 18 after.
  put_text(row, floor_div2(left_col + right_col - 1 - length) + 1, attr, text);
}

// Limits are cut before the loops, so 30 columns from 60 stop at 80. A zero or negative size gives
// a last cell before the first and writes nothing.
void TextWindows::fill_area(int row, int col, int rows, int cols, int attr, std::uint8_t ch) {
  const int last_row = std::min(row + rows - 1, kScreenRows);
  const int last_col = std::min(col + cols - 1, kScreenCols);
  for (int r = std::max(row, 1); r <= last_row; ++r) {
    for (int c = std::max(col, 1); c <= last_col; ++c) write_cell(r, c, attr, ch);
  }
}

// The position belongs to the newest window but is absolute, and it may lie off the screen.
// Closing that window brings back the position of the one below.
void TextWindows::goto_cell(int row, int col) {
  windows_.back().write_row = row;
  windows_.back().write_col = col;
}

void TextWindows::move_cell(int drow, int dcol) {
  windows_.back().write_row += drow;
  windows_.back().write_col += dcol;
}

// `count` is an upper limit. Unlike put_text, zero bytes are written as characters, and the write
// column moves on even past the edge.
void TextWindows::put_chars(int attr, int count, std::string_view text) {
  Window& window = windows_.back();
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), text.size());
  for (std::size_t i = 0; i < n; ++i) {
    write_cell(window.write_row, window.write_col++, attr, static_cast<std::uint8_t>(text[i]));
  }
}

void TextWindows::fill_here(int rows, int cols, int attr, std::uint8_t ch) {
  fill_area(windows_.back().write_row, windows_.back().write_col, rows, cols, attr, ch);
}

std::uint16_t TextWindows::key_read() {
  // The key is fetched first, so the notice stays in view until one arrives.
  const std::uint16_t key = console_.key_read();
  clear_notice();
  return key;
}

void TextWindows::show_notice(int row, int attr, std::string_view text) {
  if (row < 1 || row > kScreenRows) return;
  // A new text on the same row must not save again, since it would keep the old notice as the
  // screen's content. For another row the old notice is removed first.
  if (notice_row_ != row) {
    clear_notice();
    notice_row_ = row;
    notice_under_.clear();
    for (int col = 1; col <= kScreenCols; ++col) notice_under_.push_back(console_.cell(row, col));
  }
  text = c_text(text);
  if (text.size() > static_cast<std::size_t>(kScreenCols)) text = text.substr(0, kScreenCols);
  fill_area(row, 1, 1, kScreenCols, attr, ' ');
  put_text_centered(row, 1, kScreenCols, attr, text);
}

void TextWindows::clear_notice() {
  if (notice_row_ == 0) return;
  for (int col = 1; col <= kScreenCols; ++col) {
    console_.put_cell(notice_row_, col, notice_under_[static_cast<std::size_t>(col - 1)]);
  }
  notice_row_ = 0;
  notice_under_.clear();
}

// Writing 80 characters from column 1 leaves the write column at 81; the cursor then goes to 80.
void TextWindows::set_cursor() {
  const Window& window = windows_.back();
  console_.set_cursor(std::clamp(window.write_row, 1, kScreenRows),
                      std::clamp(window.write_col, 1, kScreenCols));
}

void TextWindows::cursor_visible(bool show) { console_.show_cursor(show); }

std::string TextWindows::heap_detail() const {
  const FreeMemory memory = free_memory();
  return "core=" + std::to_string(memory.heap_free) +
         "/farcore=" + std::to_string(memory.system_free);
}

void TextWindows::fatal(int code) {
  // Built before the windows close, so the heap figures describe the moment of failure.
  std::array<std::string, 3> lines{std::string(fatal_message(code)),
                                   code == kFatalHeap ? heap_detail() : std::string(),
                                   "Program halted."};
  while (open_windows() > 0) restore_and_pop();
  open(0, 0, 5, 42, 0x70, 0xF0, 2, 6, false);
  const Window& box = windows_.back();
  const int right = box.left + box.cols - 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    put_text_centered(box.top + 1 + static_cast<int>(i), box.left, right, 0x70, lines[i]);
  }
  console_.show_cursor(true);
  console_.refresh();
  // The box stays open after the throw, so a caller that goes on can remove it with
  // window_close().
  throw FatalError(code, std::move(lines));
}

}  // namespace qx
