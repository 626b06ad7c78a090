/*
 * Keeps a grid of character cells on an ncurses screen and turns terminal input into 16-bit key
 * codes. Drawing calls change only cells_; refresh() compares it with drawn_, the cells last
 * handed to ncurses, and draws the difference. The reading calls check for a pending signal,
 * refresh, and then let read_keys() move input through next_input() into the keys_ queue. Signals
 * arrive as flags plus a byte in a pipe, and take_signal_requests() turns those flags into a size
 * check and a full redraw. After restore() nothing is drawn and the reading calls throw.
 */
#include "terminal_console.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

#include "cp437.h"
#include "terminal_glyphs.h"
#include "terminal_keep.h"

namespace qx {

// Frees the ncurses screen. The console's destructor body calls restore(), and so endwin(), before
// its members are destroyed, so delscreen() comes last.
struct TerminalConsole::Curses {
  SCREEN* screen = nullptr;
  ~Curses() {
    if (screen != nullptr) delscreen(screen);
  }
};

namespace {

// Appends one terminfo string, whole or not at all, since part of an escape sequence would garble
// the terminal. tigetstr() gives null for an absent capability and -1 for a name that is not a
// string capability. With size 250 and capacity 256, an 8-byte string is left out and size stays
// 250, so a later, shorter one can still fit.
void append_cap(char* buffer, std::size_t& size, std::size_t capacity, const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  const std::size_t length = std::strlen(value);
  if (size + length > capacity) return;
  std::memcpy(buffer + size, value, length);
  size += length;
}

// Sequences that terminals send whatever their terminfo entry says (cursor keys in either
// keypad mode, the vt220 editing keys, the Linux console's and rxvt's function keys), added
// where the entry does not bind them already.
void define_common_keys() {
  struct Binding {
    const char* sequence;
    int key;
  };
  static constexpr Binding kBindings[] = {
      {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},
      {"\x1b[D", KEY_LEFT},   {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT},  {"\x1bOD", KEY_LEFT},    {"\x1b[H", KEY_HOME},
      {"\x1b[F", KEY_END},    {"\x1bOH", KEY_HOME},    {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},  {"\x1b[4~", KEY_END},    {"\x1b[7~", KEY_HOME},
      {"\x1b[8~", KEY_END},   {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},
      {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},  {"\x1bOP", KEY_F(1)},
      {"\x1bOQ", KEY_F(2)},   {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)},
      {"\x1b[14~", KEY_F(4)}, {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},
      {"\x1b[18~", KEY_F(7)}, {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},
      {"\x1b[21~", KEY_F(10)}, {"\x1b[[A", KEY_F(1)},  {"\x1b[[B", KEY_F(2)},
      {"\x1b[[C", KEY_F(3)},  {"\x1b[[D", KEY_F(4)},   {"\x1b[[E", KEY_F(5)},
      {"\x1b[Z", KEY_BTAB},
  };
  for (const Binding& binding : kBindings) {
    // key_defined() gives 0 only for a free sequence; it gives the key code if bound and -1 if the
    // sequence conflicts with a longer bound one. Both of those are left as they are.
    if (key_defined(binding.sequence) == 0) define_key(binding.sequence, binding.key);
  }
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : curses_(std::make_unique<Curses>()),
      // Before ncurses starts, so that it leaves these signals to us.
      signals_(true),
      in_fd_(fileno(options.in)),
      out_fd_(fileno(options.out)),
      out_(options.out) {
  if (options.require_tty && (isatty(in_fd_) == 0 || isatty(out_fd_) == 0)) {
    throw std::runtime_error("needs a terminal on standard input and output");
  }
  // Must come before newterm(), because ncurses takes its character encoding from the locale. Only
  // LC_CTYPE is set, so number formats do not change.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  TerminalModes modes;
  modes.fd = out_fd_;
  // Read before newterm() and cbreak() alter the line settings; this is the mode the signal
  // handlers give back to the shell.
  tcgetattr(in_fd_, &modes.shell);

  const char* term = options.term.empty() ? std::getenv("TERM") : options.term.c_str();
  curses_->screen = newterm(term, options.out, options.in);
  if (curses_->screen == nullptr) {
    throw std::runtime_error(std::string("cannot use the terminal type ") +
                             (term != nullptr ? term : "(none)"));
  }
  set_term(curses_->screen);
  cbreak();  // Ctrl-C and Ctrl-Z stay signals
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Reads return ERR at once when nothing is typed. The blocking happens in the poll() of
  // wait_for_input(), which can also watch the signal pipe.
  nodelay(stdscr, TRUE);
  set_escdelay(options.escape_delay_ms);
  define_common_keys();

  const char* term_name = term != nullptr ? term : "";
  const int colors = tigetnum("colors");
  monochrome_ = decide_monochrome(term_name, std::getenv("NO_COLOR"), colors);
  set_up_colors(colors);

  const int previous = curs_set(1);
  // A cursor that was hidden, or whose state cannot be told, counts as normal (1), so
  // show_cursor(true) never asks for an invisible one. A very visible cursor (2) is kept.
  startup_cursor_ = previous == ERR || previous == 0 ? 1 : previous;
  cursor_state_ = 1;

  // Read after all the mode calls above, so that continuing after Ctrl-Z brings back cbreak and
  // noecho too.
  tcgetattr(in_fd_, &modes.program);
  append_cap(modes.leave, modes.leave_size, sizeof modes.leave, "sgr0");
  append_cap(modes.leave, modes.leave_size, sizeof modes.leave, "cnorm");
  append_cap(modes.leave, modes.leave_size, sizeof modes.leave, "rmcup");
  append_cap(modes.leave, modes.leave_size, sizeof modes.leave, "rmkx");
  append_cap(modes.enter, modes.enter_size, sizeof modes.enter, "smcup");
  append_cap(modes.enter, modes.enter_size, sizeof modes.enter, "smkx");
  // Until this call the handlers leave the terminal alone, so the record must be complete by now.
  signals_.set_terminal(modes);

  check_size();
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::restore() {
  if (restored_) return;
  restored_ = true;
  // First, so that a signal during endwin() does not make a handler send the leave strings as
  // well.
  signals_.clear_terminal();
  // A resize may have come since the last refresh; too_small_ and COLS must be current for the
  // decision and the layout below.
  if (keep_screen_) check_size();
  endwin();
  if (keep_screen_ && !too_small_) write_kept_screen();
}

void TerminalConsole::write_kept_screen() {
  KeptScreenLayout layout;
  layout.depth = depth_;
  layout.utf8 = utf8_;
  // True only when a character in the last column moves the cursor to the next line by itself: the
  // terminal is exactly as wide as the grid, has "am" and lacks "xenl". A line break after each
  // row would then add an empty line. On a 100-column terminal it is false and the rows get their
  // own breaks.
  layout.wraps_itself = COLS == kScreenCols && tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  layout.cursor_row = cursor_row_;
  layout.cursor_col = cursor_col_;
  const std::string text = kept_screen_text(cells_, layout);
  // write_all() goes around stdio, so bytes still buffered in out_ must go first to keep the
  // order.
  std::fflush(out_);
  write_all(out_fd_, text.data(), text.size());
}

void TerminalConsole::set_up_colors(int colors) {
  if (monochrome_ || !has_colors() || start_color() == ERR) {
    depth_ = ColorDepth::kMonochrome;
    return;
  }
  depth_ = decide_depth(false, std::max(colors, COLORS), COLOR_PAIRS);
  if (depth_ == ColorDepth::kMonochrome) return;
  // Pair 0 is the PC's light grey on black, whatever the terminal's own default colours are.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int pair = 1; pair < pair_count(depth_); ++pair) {
    const PairColors colours = pair_colors(depth_, pair);
    init_pair(static_cast<short>(pair), static_cast<short>(colours.foreground),
              static_cast<short>(colours.background));
  }
}

void TerminalConsole::redraw_all() { full_redraw_ = true; }

// Rows and columns count from 1. Off the screen, a read gives a default Cell, and put_cell() and
// set_cursor() do nothing.
Cell TerminalConsole::cell(int row, int col) const {
  if (!on_screen(row, col)) return Cell{};
  return cells_[cell_index(row, col)];
}

void TerminalConsole::put_cell(int row, int col, Cell cell) {
  if (on_screen(row, col)) cells_[cell_index(row, col)] = cell;
}

void TerminalConsole::set_cursor(int row, int col) {
  if (!on_screen(row, col)) return;
  cursor_row_ = row;
  cursor_col_ = col;
}

void TerminalConsole::bell() {
  if (!restored_) beep();
}

void TerminalConsole::take_signal_requests() {
  // Both flags are taken before the test; calling them inside the || would leave the second one
  // set for another round.
  const bool resized = signals_.take_resize();
  const bool redraw = signals_.take_redraw_request();
  if (resized || redraw) {
    check_size();
    full_redraw_ = true;
    cursor_state_ = -1;  // the terminal's cursor state is not known after a stop
  }
}

void TerminalConsole::check_size() {
  winsize size{};
  // A size of zero means the terminal does not report one, and the current LINES and COLS stay.
  // resize_term() updates both, and the test below relies on that.
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
  }
  const bool small = LINES < kScreenRows || COLS < kScreenCols;
  // Crossing the limit either way needs a full redraw: shrinking from 100 to 70 columns brings up
  // the note, growing back brings the cells.
  if (small != too_small_) full_redraw_ = true;
  too_small_ = small;
}

void TerminalConsole::draw_cell(int row, int col) {
  const Cell cell = cells_[cell_index(row, col)];
  const CellStyle style = style_for(cell.attr, depth_);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
    cchar_t wide;
    setcchar(&wide, text, attrs, static_cast<short>(style.pair), nullptr);
    // The grid counts from 1 and ncurses from 0, so cell (1, 1) is drawn at (0, 0).
    mvwadd_wch(stdscr, row - 1, col - 1, &wide);
  } else {
    const chtype glyph = narrow_glyph(cp437_to_unicode(cell.ch));
    mvwaddch(stdscr, row - 1, col - 1, glyph | attrs | COLOR_PAIR(style.pair));
  }
}

void TerminalConsole::draw_too_small() {
  werase(stdscr);
  const std::string text = kTooSmallText;
  const int width = static_cast<int>(text.size());
  // The note has 25 characters: on 60 columns it starts at (60 - 25) / 2 = 17. On 20 columns the
  // start is held at 0 and the text is cut to 20.
  const int col = std::max(0, (COLS - width) / 2);
  mvwaddnstr(stdscr, std::max(0, (LINES - 1) / 2), col, text.c_str(), std::min(width, COLS));
  curs_set(0);
  cursor_state_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::refresh() {
  if (restored_) return;
  take_signal_requests();
  if (too_small_) {
    // The note is drawn once, not on every refresh. Changes to cells_ meanwhile are kept and
    // appear with the full redraw when the terminal grows.
    if (full_redraw_) {
      clearok(curscr, TRUE);
      draw_too_small();
      full_redraw_ = false;
    }
    return;
  }
  const bool full = full_redraw_;
  full_redraw_ = false;
  if (full) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const std::size_t i = cell_index(row, col);
      // On a full redraw drawn_ no longer matches the erased window, so it is not consulted.
      if (!full && cells_[i] == drawn_[i]) continue;
      draw_cell(row, col);
      drawn_[i] = cells_[i];
    }
  }
  // After the cells, because drawing each one moves the window's cursor.
  wmove(stdscr, cursor_row_ - 1, cursor_col_ - 1);
  const int wanted = cursor_shown_ ? startup_cursor_ : 0;
  // An unknown state (-1) never equals the wanted one, so the cursor is then set again.
  if (wanted != cursor_state_) {
    curs_set(wanted);
    cursor_state_ = wanted;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

std::optional<TerminalInput> TerminalConsole::next_input() {
  if (lookahead_) {
    const TerminalInput input = *lookahead_;
    lookahead_.reset();
    return input;
  }
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  if (result == ERR) return std::nullopt;
  return TerminalInput{result == KEY_CODE_YES, static_cast<int>(ch)};
}

void TerminalConsole::push_plain(TerminalInput input) {
  // A code of 0 means that the input has no PC key; it is dropped.
  if (const std::uint16_t code = pc_key_from_terminal(input, false)) keys_.push_back(code);
}

void TerminalConsole::read_keys() {
  while (const auto input = next_input()) {
    if (input->is_key && input->value == KEY_RESIZE) continue;  // handled by our SIGWINCH
    if (input->is_key || input->value != 0x1B) {
      push_plain(*input);
      continue;
    }
    // Esc: with a key right behind it (ncurses waited the escape delay) it is Alt+key.
    const auto follow = next_input();
    if (!follow) {
      keys_.push_back(key::kEsc);
    } else if (!follow->is_key && follow->value == 0x1B) {
      // The first Esc stands alone. The second is put back, because it may itself begin an
      // Alt+key: Esc Esc x is read as Esc, then Esc with x behind it.
      keys_.push_back(key::kEsc);
      lookahead_ = follow;
    } else if (const std::uint16_t code = pc_key_from_terminal(*follow, true)) {
      keys_.push_back(code);
    } else {
      // No Alt code exists for this key, so Esc and the key are delivered one after the other.
      keys_.push_back(key::kEsc);
      push_plain(*follow);
    }
  }
}

// Returns the next key without removing it, or 0 if there is none; key_read() takes it off the
// queue.
std::uint16_t TerminalConsole::key_ready() {
  if (restored_) throw std::logic_error("key_ready after the terminal was restored");
  check_signal();
  refresh();
  read_keys();
  return keys_.empty() ? 0 : keys_.front();
}

std::uint16_t TerminalConsole::key_read() {
  if (restored_) throw std::logic_error("key_read after the terminal was restored");
  check_signal();
  refresh();  // what was drawn before the key is taken shows, also when keys were typed ahead
  for (;;) {
    check_signal();
    read_keys();
    if (!keys_.empty()) {
      const std::uint16_t code = keys_.front();
      keys_.pop_front();
      return code;
    }
    // No extra descriptor and no time limit. It can also return without a key, after a resize for
    // example, hence the loop.
    wait_for_input(-1, -1);
  }
}

void TerminalConsole::wait_for_input(int fd, int timeout_ms) {
  if (restored_) throw std::logic_error("wait_for_input after the terminal was restored");
  check_signal();
  refresh();
  read_keys();
  // Keys already read from the descriptor would not wake the poll.
  if (!keys_.empty()) return;
  // A signal from here on leaves its byte in the pipe, so the poll cannot miss it.
  check_signal();
  pollfd fds[3] = {{in_fd_, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}, {fd, POLLIN, 0}};
  const nfds_t count = fd >= 0 ? 3 : 2;
  poll(fds, count, timeout_ms);  // EINTR: a signal, looked at below
  // Drained before the flags are taken: a signal arriving in between sets its flag and leaves a
  // new byte, so the next poll still wakes for it.
  signals_.drain_wake();
  take_signal_requests();
  check_signal();
  // The terminal is gone (its window closed, the connection dropped) and no SIGHUP came, for
  // the program ignores it (nohup) or is not in the terminal's session: the same ending as a
  // hangup, rather than waking at once on every wait from now on.
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // Keys typed before the hangup are still delivered; the exit is thrown once the queue is
    // empty.
    read_keys();
    if (keys_.empty()) throw SignalExit(SIGHUP);
  }
  // Shows a resize or a continue at once instead of at the caller's next refresh.
  if (full_redraw_) refresh();
}

}  // namespace qx
