// The text window layer that datadisp draws every screen with: framed overlapping windows that
// save and restore the cells they cover, direct writes and fills in absolute screen positions
// (rows 1..25, columns 1..80) with an attribute byte or kKeepAttr, a write position with
// relative moves, cursor control and key polling, over a Console.
//
// Everything that would reach past the screen is clipped at its edge. A fatal error (too many
// windows, none to close, no memory for a window's saved cells) closes every window, shows the
// centred box with its three lines, shows the cursor again and throws FatalError. The program
// lets it unwind to main, restores the terminal, writes report() to stderr and exits 1:
//
//   catch (const qx::FatalError& e) { console.restore(); std::cerr << e.report(); return 1; }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace qx {

// Attribute argument that writes characters only, keeping each cell's attribute.
inline constexpr int kKeepAttr = -1;

// Fatal error codes; 1, 2 and 5 are reachable, the others belong to features not built.
enum FatalCode : int {
  kFatalHeap = 1,
  kFatalTooManyWindows = 2,
  kFatalTooManyVirtual = 3,
  kFatalPermOrder = 4,
  kFatalNoWindow = 5,
  kFatalHiddenNotFound = 6,
  kFatalVirtualNotFound = 7,
  kFatalNoVideoPage = 8,
};

// "Too many windows!" and the rest; empty for an unknown code.
std::string_view fatal_message(int code);

struct FatalError : std::runtime_error {
  FatalError(int code, std::array<std::string, 3> lines);
  // The three lines, each ending in '\n'.
  std::string report() const;
  int code;
  std::array<std::string, 3> lines;
};

// Frame styles 0..13: fifteen characters each (corners, edges, tees, inner lines, cross).
inline constexpr int kFrameStyleCount = 14;
std::string_view frame_style(int style);

class TextWindows {
 public:
  static constexpr int kMaxWindows = 8;
  static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

  // `heap_cells` limits the cells all open windows may hold saved at once (the PC's heap);
  // going past it is the heap error.
  explicit TextWindows(Console& console, std::size_t heap_cells = kUnlimited);

  // Forgets every window (without restoring), notes the monochrome flag and makes the whole
  // screen the base window.
  void screen_init();
  bool monochrome() const { return monochrome_; }

  void window_options(int flags) { options_ = flags; }
  int options() const { return options_; }
  void window_open(int top, int left, int rows, int cols, int text_attr, int frame_attr,
                   int frame_style, int word);
  // edge 4: top frame line, 5: bottom; align 8: left, 9: right, anything else: centred.
  void window_title(int edge, int align, int attr, std::string_view text);
  void window_close();

  void put_text(int row, int col, int attr, std::string_view text);
  void put_text_centered(int row, int left_col, int right_col, int attr, std::string_view text);
  void fill_area(int row, int col, int rows, int cols, int attr, std::uint8_t ch);

  void goto_cell(int row, int col);
  void move_cell(int drow, int dcol);
  void put_chars(int attr, int count, std::string_view text);
  void fill_here(int rows, int cols, int attr, std::uint8_t ch);
  void set_cursor();
  void cursor_visible(bool show);

  std::uint16_t key_ready() { return console_.key_ready(); }
  // The next key; a notice still shown is taken away first (see show_notice).
  std::uint16_t key_read();

  // A one-line notice over `row` (a key bar): the row's cells are kept, the row is blanked in
  // `attr` and the text centred on it (cut to the row). The kept cells come back as soon as the
  // next key is read, before the key is handed on, and before a window opens or closes, so that
  // the notice never ends up inside a window's saved cells. A second notice before then keeps
  // the cells of the first.
  void show_notice(int row, int attr, std::string_view text);
  bool notice_shown() const { return notice_row_ != 0; }

  int open_windows() const { return static_cast<int>(windows_.size()) - 1; }
  int write_row() const { return windows_.back().write_row; }
  int write_col() const { return windows_.back().write_col; }
  Console& console() { return console_; }

  // Shows the fatal box for `code` and throws FatalError.
  [[noreturn]] void fatal(int code);

 private:
  struct Window {
    int top = 1;
    int left = 1;
    int rows = kScreenRows;
    int cols = kScreenCols;
    int text_attr = 0x07;
    int frame_attr = 0x07;
    int style = 0;
    int word = 0;
    std::vector<Cell> saved;
    int write_row = 1;
    int write_col = 1;
  };

  void write_cell(int row, int col, int attr, std::uint8_t ch);
  void clear_notice();
  void open(int top, int left, int rows, int cols, int text_attr, int frame_attr, int style,
            int word, bool checked);
  void restore_and_pop();
  std::string heap_detail() const;

  Console& console_;
  std::size_t heap_cells_;
  std::size_t saved_cells_ = 0;
  std::vector<Window> windows_;  // [0] is the base window, the whole screen
  int options_ = 0;
  bool monochrome_ = false;
  int notice_row_ = 0;               // 0: no notice shown
  std::vector<Cell> notice_under_;  // the row's cells before the notice
};

}  // namespace qx
