// A console in memory for tests: the cells can be read back as text and attributes, keys come
// from a script, and nothing ever blocks. When the script is used up, key_read() throws
// ScriptEnded, and so does wait_for_input() after a run of idle waits, so a program under test
// that waits for a key that will never come ends instead of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "console.h"

namespace qx {

class MemoryConsole final : public Console {
 public:
  // Waits in a row with an empty script before wait_for_input() throws ScriptEnded: enough
  // for a program to drain its other inputs (a fake serial port) first.
  static constexpr int kDefaultIdleWaitLimit = 100;

  MemoryConsole();

  // --- the key script ---
  void push_key(std::uint16_t code);
  void push_keys(std::initializer_list<std::uint16_t> codes);
  // One key per character (CP437 bytes), with the PC's key codes ('a' 0x1E61, '\r' Enter).
  void push_text(std::string_view text);
  // When the script reaches this entry, key_ready/key_read/wait_for_input throw SignalExit.
  void push_signal(int signo);
  // Runs `action` when the script reaches it (for example to let a frame arrive between two
  // keys), then goes on with the next entry.
  void push_action(std::function<void()> action);
  std::size_t keys_left() const { return script_.size(); }
  void set_idle_wait_limit(int waits) { idle_wait_limit_ = waits; }

  // --- reading the screen back ---
  // The row's 80 characters as CP437 bytes.
  std::string row_text(int row) const;
  // The row's 80 characters as UTF-8.
  std::string row_utf8(int row) const;
  // Rows first..last (CP437 bytes), each followed by '\n'.
  std::string rows_text(int first, int last) const;
  std::uint8_t attr_at(int row, int col) const { return cell(row, col).attr; }
  int bell_count() const { return bells_; }
  int refresh_count() const { return refreshes_; }
  int wait_count() const { return waits_; }
  // The arguments of the last wait_for_input().
  int last_wait_fd() const { return last_wait_fd_; }
  int last_wait_timeout() const { return last_wait_timeout_; }
  void set_monochrome(bool mono) { monochrome_ = mono; }
  // Fills every cell with `cell` (a test's starting screen).
  void clear(Cell cell = {});

  // --- Console ---
  Cell cell(int row, int col) const override;
  void put_cell(int row, int col, Cell cell) override;
  void set_cursor(int row, int col) override;
  int cursor_row() const override { return cursor_row_; }
  int cursor_col() const override { return cursor_col_; }
  void show_cursor(bool visible) override { cursor_shown_ = visible; }
  bool cursor_shown() const override { return cursor_shown_; }
  void bell() override { ++bells_; }
  std::uint16_t key_ready() override;
  std::uint16_t key_read() override;
  void wait_for_input(int fd, int timeout_ms) override;
  void refresh() override { ++refreshes_; }
  bool monochrome() const override { return monochrome_; }

 private:
  struct SignalEntry {
    int signo;
  };
  using Entry = std::variant<std::uint16_t, SignalEntry, std::function<void()>>;

  // Runs actions and raises signals at the front of the script until a key (or nothing) is
  // there.
  void settle_script();

  ScreenCells cells_{};
  std::deque<Entry> script_;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_shown_ = true;
  bool monochrome_ = false;
  int bells_ = 0;
  int refreshes_ = 0;
  int waits_ = 0;
  int idle_waits_ = 0;
  int idle_wait_limit_ = kDefaultIdleWaitLimit;
  int last_wait_fd_ = -1;
  int last_wait_timeout_ = 0;
};

}  // namespace qx
