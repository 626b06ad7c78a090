/*
 * Exercises the console that lives in memory: cells are written and read back as text, and input
 * comes from a script of keys, actions and signals consumed in order. When the script has run out,
 * a read, or a wait that could go on for ever, throws ScriptEnded instead of blocking, so a test
 * cannot hang.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "memory_console.h"

namespace qx {
namespace {

TEST(MemoryConsole, CellsReadBackAsTextAndAttributes) {
  MemoryConsole console;
  EXPECT_EQ(console.row_text(1), std::string(80, ' '));
  console.put_cell(3, 1, Cell{'A', 0x1F});
  console.put_cell(3, 80, Cell{0xCD, 0x70});
  EXPECT_EQ(console.row_text(3), "A" + std::string(78, ' ') + "\xCD");
  EXPECT_EQ(console.row_utf8(3), "A" + std::string(78, ' ') + "\u2550");
  EXPECT_EQ(console.attr_at(3, 1), 0x1F);
  EXPECT_EQ(console.attr_at(3, 80), 0x70);
  // Each row ends in a newline, the last one included.
  EXPECT_EQ(console.rows_text(3, 4), console.row_text(3) + "\n" + std::string(80, ' ') + "\n");
}

TEST(MemoryConsole, OutsideTheScreenIsClippedNotAnError) {
  MemoryConsole console;
  const std::string blank(80, ' ');
  for (auto [row, col] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-5, -5}}) {
    console.put_cell(row, col, Cell{'X', 0x4F});
    EXPECT_EQ(console.cell(row, col), Cell{});
  }
  // A cell just past an edge, such as row 1 column 81, must not land in a neighbouring row either.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console.row_text(row), blank);
  console.set_cursor(7, 9);
  // An outside position is ignored as a whole, not clamped to 25, 80.
  console.set_cursor(26, 81);
  EXPECT_EQ(console.cursor_row(), 7);
  EXPECT_EQ(console.cursor_col(), 9);
}

TEST(MemoryConsole, KeyScriptIsReadInOrderAndPeekDoesNotRemove) {
  MemoryConsole console;
  console.push_keys({0x3B00, 0x011B});
  console.push_text("a\r");
  EXPECT_EQ(console.key_ready(), 0x3B00);
  EXPECT_EQ(console.key_ready(), 0x3B00);
  EXPECT_EQ(console.key_read(), 0x3B00);
  EXPECT_EQ(console.key_read(), 0x011B);
  EXPECT_EQ(console.key_read(), 0x1E61);
  EXPECT_EQ(console.key_read(), 0x1C0D);
  EXPECT_EQ(console.key_ready(), 0);
  EXPECT_THROW(console.key_read(), ScriptEnded);
}

TEST(MemoryConsole, WaitNeverBlocksAndEndsAnIdleProgram) {
  MemoryConsole console;
  // push_key stores the code as given, while push_text above adds the scan code of each character.
  console.push_key('x');
  for (int i = 0; i < 1000; ++i) console.wait_for_input(-1, -1);  // a key remains: returns
  EXPECT_EQ(console.key_read(), 'x');
  // A wait on the keyboard alone, with no limit, could never end.
  EXPECT_THROW(console.wait_for_input(-1, -1), ScriptEnded);

  // Three waits with a descriptor and a timeout may pass without a key; the fourth throws.
  console.set_idle_wait_limit(3);
  for (int i = 0; i < 3; ++i) console.wait_for_input(5, 50);
  EXPECT_EQ(console.last_wait_fd(), 5);
  EXPECT_EQ(console.last_wait_timeout(), 50);
  EXPECT_THROW(console.wait_for_input(5, 50), ScriptEnded);
}

TEST(MemoryConsole, ScriptedSignalsAndActions) {
  MemoryConsole console;
  int ran = 0;
  console.push_key('1');
  // The action runs when reading gets to it, not when it is pushed, and what it pushes goes behind
  // the entries already queued.
  console.push_action([&] {
    ++ran;
    console.push_key('2');
  });
  console.push_signal(SIGTERM);
  EXPECT_EQ(console.key_read(), '1');
  EXPECT_EQ(ran, 0);
  try {
    // Looking for a key runs the action first and then meets the signal, which is thrown and used
    // up, so the next read finds the '2'.
    console.key_ready();
    FAIL() << "no SignalExit";
  } catch (const SignalExit& e) {
    EXPECT_EQ(e.signal, SIGTERM);
  }
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(console.key_read(), '2');  // pushed by the action, after the signal entry
}

}  // namespace
}  // namespace qx
