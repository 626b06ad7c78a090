/*
 * Holds the screen as an array of cells and feeds input from one queue of keys, signals and
 * actions, in the order they were pushed. key_ready(), key_read() and wait_for_input() each call
 * settle_script() first, which uses up signals and actions until a key or an empty queue is left,
 * so the code after it can take the front entry for a key. Actions therefore run inside those
 * three calls.
 */
#include "memory_console.h"

#include "cp437.h"
#include "pc_keys.h"

namespace qx {

MemoryConsole::MemoryConsole() { clear(); }

void MemoryConsole::clear(Cell cell) { cells_.fill(cell); }

void MemoryConsole::push_key(std::uint16_t code) { script_.emplace_back(code); }

void MemoryConsole::push_keys(std::initializer_list<std::uint16_t> codes) {
  for (std::uint16_t code : codes) push_key(code);
}

void MemoryConsole::push_text(std::string_view text) {
  for (std::uint16_t code : pc_keys_for_text(text)) push_key(code);
}

void MemoryConsole::push_signal(int signo) { script_.emplace_back(SignalEntry{signo}); }

void MemoryConsole::push_action(std::function<void()> action) {
  script_.emplace_back(std::move(action));
}

std::string MemoryConsole::row_text(int row) const {
  std::string text;
  if (row < 1 || row > kScreenRows) return text;
  text.reserve(kScreenCols);
  for (int col = 1; col <= kScreenCols; ++col) text += static_cast<char>(cell(row, col).ch);
  return text;
}

std::string MemoryConsole::row_utf8(int row) const { return cp437_to_utf8(row_text(row)); }

std::string MemoryConsole::rows_text(int first, int last) const {
  std::string text;
  // A row off the screen adds only its newline: rows 0 to 1 give an empty line, then row 1.
  for (int row = first; row <= last; ++row) text += row_text(row) + '\n';
  return text;
}

Cell MemoryConsole::cell(int row, int col) const {
  if (!on_screen(row, col)) return Cell{};
  return cells_[cell_index(row, col)];
}

void MemoryConsole::put_cell(int row, int col, Cell cell) {
  if (on_screen(row, col)) cells_[cell_index(row, col)] = cell;
}

void MemoryConsole::set_cursor(int row, int col) {
  if (!on_screen(row, col)) return;
  cursor_row_ = row;
  cursor_col_ = col;
}

void MemoryConsole::settle_script() {
  while (!script_.empty()) {
    Entry& front = script_.front();
    if (std::holds_alternative<std::uint16_t>(front)) return;
    if (auto* signal = std::get_if<SignalEntry>(&front)) {
      // Copied because pop_front() destroys the entry; popping before the throw lets a caller that
      // catches SignalExit go on with the next entry.
      const int signo = signal->signo;
      script_.pop_front();
      throw SignalExit(signo);
    }
    // Moved out first: the action may push further entries.
    auto action = std::move(std::get<std::function<void()>>(front));
    script_.pop_front();
    action();
  }
}

std::uint16_t MemoryConsole::key_ready() {
  settle_script();
  if (script_.empty()) return 0;
  // The key stays queued for key_read().
  return std::get<std::uint16_t>(script_.front());
}

std::uint16_t MemoryConsole::key_read() {
  settle_script();
  if (script_.empty()) throw ScriptEnded();
  const std::uint16_t code = std::get<std::uint16_t>(script_.front());
  script_.pop_front();
  // Only taking a key restarts the count of idle waits.
  idle_waits_ = 0;
  return code;
}

void MemoryConsole::wait_for_input(int fd, int timeout_ms) {
  ++waits_;
  last_wait_fd_ = fd;
  last_wait_timeout_ = timeout_ms;
  settle_script();
  if (!script_.empty()) return;
  // A wait for keys alone with no time limit could only end with a key that will never come.
  if (fd < 0 && timeout_ms < 0) throw ScriptEnded();
  // With a limit of 100, the 100th idle wait still returns and the 101st throws.
  if (++idle_waits_ > idle_wait_limit_) throw ScriptEnded();
}

}  // namespace qx
