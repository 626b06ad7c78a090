// The PC text console as the programs see it: 25 x 80 cells of a code page 437 character and an
// attribute byte (foreground bits 0-3, background bits 4-6, blink bit 7), a hardware cursor, the
// bell, and a keyboard that gives 16-bit PC key codes (scan code high byte, character low byte).
// Rows and columns are 1-based. Writes outside the screen are clipped, never an error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace qx {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The whole screen, row by row.
using ScreenCells = std::array<Cell, kScreenRows * kScreenCols>;

inline bool on_screen(int row, int col) {
  return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
}
// The index of an on-screen cell in ScreenCells.
inline std::size_t cell_index(int row, int col) {
  return static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1));
}

// PC key codes used by the programs.
namespace key {
inline constexpr std::uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00,
                               kF5 = 0x3F00, kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200,
                               kF9 = 0x4300, kF10 = 0x4400;
inline constexpr std::uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
inline constexpr std::uint16_t kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00;
inline constexpr std::uint16_t kIns = 0x5200, kDel = 0x5300;
inline constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09;
}  // namespace key

// Thrown by key_ready(), key_read() and wait_for_input() (and by check_signal() in signals.h,
// for loops that compute for long) when SIGINT, SIGTERM or SIGHUP has arrived: the program
// unwinds, flushes and closes its files, restores the terminal and exits 128 + signal.
struct SignalExit : std::runtime_error {
  explicit SignalExit(int signo) : std::runtime_error("terminated by signal"), signal(signo) {}
  int signal;
};

// Thrown by the memory console's key_read() when its key script is used up (and by its
// wait_for_input() when nothing could ever come), so a program test can never hang.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script ended") {}
};

class Console {
 public:
  virtual ~Console() = default;

  virtual Cell cell(int row, int col) const = 0;
  virtual void put_cell(int row, int col, Cell cell) = 0;

  virtual void set_cursor(int row, int col) = 0;
  virtual int cursor_row() const = 0;
  virtual int cursor_col() const = 0;
  // false hides the cursor; true restores the shape it had when the program started.
  virtual void show_cursor(bool visible) = 0;
  virtual bool cursor_shown() const = 0;

  virtual void bell() = 0;

  // 0 when no key is waiting, else the waiting key's code (the key stays waiting). Sends
  // pending screen changes first.
  virtual std::uint16_t key_ready() = 0;
  // Waits for and removes the next key. Sends pending screen changes first.
  virtual std::uint16_t key_read() = 0;
  // Waits until a key may be ready, `fd` (-1: none) is readable or `timeout_ms` (-1: no limit)
  // has passed. Sends pending screen changes first.
  virtual void wait_for_input(int fd, int timeout_ms) = 0;

  // Sends the cells that changed since the last refresh to the display.
  virtual void refresh() = 0;

  // True on a display without colours (or with NO_COLOR set): the default display mode.
  virtual bool monochrome() const = 0;
};

}  // namespace qx
