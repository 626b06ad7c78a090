// The console on a real terminal, drawn with ncursesw: code page 437 shown as Unicode (or the
// terminal's line-drawing set where the locale is not UTF-8), attributes as colours (or as
// reverse, bold and blink on a monochrome terminal), the PC key codes from the terminal's keys.
// Only cells that changed are drawn, and ncurses sends only what differs from the screen.
//
// The terminal is restored by restore() or the destructor, and by the signal handlers on
// Ctrl-Z and on a second SIGINT/SIGTERM/SIGHUP. A first such signal makes key_ready, key_read
// and wait_for_input throw SignalExit; so does a terminal that has gone away (as SIGHUP). A
// terminal smaller than 80 x 25 shows a centred note until it is big enough again, then the
// whole screen is redrawn.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console.h"
#include "signals.h"
#include "terminal_keys.h"
#include "terminal_style.h"

namespace qx {

struct TerminalOptions {
  std::FILE* out = stdout;
  std::FILE* in = stdin;
  // Terminal type; empty: $TERM.
  std::string term;
  // Refuse (std::runtime_error) when `in` or `out` is not a terminal.
  bool require_tty = true;
  // Escape delay (ms): how long a lone Esc waits for the rest of a key's sequence.
  int escape_delay_ms = 25;
};

class TerminalConsole final : public Console {
 public:
  // The note shown on a terminal below 80 x 25.
  static constexpr const char* kTooSmallText = "needs an 80 x 25 terminal";

  explicit TerminalConsole(const TerminalOptions& options = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Leaves the program's screen and gives the terminal back in the mode it was found in.
  // Idempotent; afterwards drawing does nothing and reading a key throws std::logic_error.
  void restore();

  // At the restore, leave the program's last screen on the terminal, as a PC program's screen
  // stayed when it ended: after the shell's screen is back (and the terminal in the shell's
  // mode), the 25 rows are printed there in their characters and colours and the cursor is put
  // on the cell the program set it to. For the normal end of a program whose screen should
  // stay; off by default, and ignored on a terminal below 80 x 25.
  void keep_screen_on_exit(bool keep) { keep_screen_ = keep; }

  // Redraws every cell on the next refresh (after the screen was disturbed).
  void redraw_all();
  ColorDepth depth() const { return depth_; }

  Cell cell(int row, int col) const override;
  void put_cell(int row, int col, Cell cell) override;
  void set_cursor(int row, int col) override;
  int cursor_row() const override { return cursor_row_; }
  int cursor_col() const override { return cursor_col_; }
  void show_cursor(bool visible) override { cursor_shown_ = visible; }
  bool cursor_shown() const override { return cursor_shown_; }
  void bell() override;
  std::uint16_t key_ready() override;
  std::uint16_t key_read() override;
  void wait_for_input(int fd, int timeout_ms) override;
  void refresh() override;
  bool monochrome() const override { return monochrome_; }

 private:
  struct Curses;  // the ncurses screen, kept out of this header

  void set_up_colors(int colors);
  void set_up_signal_modes();
  void take_signal_requests();
  void check_size();
  void draw_cell(int row, int col);
  void draw_too_small();
  void read_keys();
  std::optional<TerminalInput> next_input();
  void push_plain(TerminalInput input);
  void write_kept_screen();

  std::unique_ptr<Curses> curses_;
  SignalHandlers signals_;
  int in_fd_;
  int out_fd_;
  std::FILE* out_;
  bool restored_ = false;
  bool keep_screen_ = false;
  bool utf8_ = true;
  bool monochrome_ = false;
  ColorDepth depth_ = ColorDepth::kMonochrome;
  bool too_small_ = false;
  bool full_redraw_ = true;
  ScreenCells cells_{};
  ScreenCells drawn_{};
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_shown_ = true;
  int startup_cursor_ = 1;  // the terminal's cursor visibility when the program started
  int cursor_state_ = -1;   // the visibility last set
  std::deque<std::uint16_t> keys_;
  std::optional<TerminalInput> lookahead_;
};

}  // namespace qx
