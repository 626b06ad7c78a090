/*
 * Checks the drawing calls that work on absolute positions or on the write position, along with
 * cursor, key and option handling. Each test draws through `windows` and reads characters and
 * attributes back from the memory console. Most cases sit at an edge: text or areas partly off the
 * screen, starts left of column 1, and counts larger than the text. The tests rely on a fresh
 * console reading as spaces.
 */
#include <gtest/gtest.h>

#include <string>

#include "memory_console.h"
#include "text_windows.h"

namespace qx {
namespace {

class WindowOutput : public ::testing::Test {
 protected:
  std::string text(int row, int col, int length) const {
    return console.row_text(row).substr(static_cast<std::size_t>(col - 1),
                                        static_cast<std::size_t>(length));
  }
  MemoryConsole console;
  // Declared after `console`, which it refers to from its construction on.
  TextWindows windows{console};
};

TEST_F(WindowOutput, PutTextWithKeepAttrKeepsTheColours) {
  windows.fill_area(3, 1, 1, 80, 0x4F, '.');
  // One cell with another colour inside the target range shows that the attribute is kept cell by
  // cell, not copied from the first one.
  console.put_cell(3, 12, Cell{'.', 0x1E});
  windows.put_text(3, 10, kKeepAttr, "abcdef");
  EXPECT_EQ(text(3, 9, 8), ".abcdef.");
  EXPECT_EQ(console.attr_at(3, 10), 0x4F);
  EXPECT_EQ(console.attr_at(3, 12), 0x1E);
  windows.put_text(3, 10, 0x70, "XY");
  EXPECT_EQ(console.attr_at(3, 11), 0x70);
  EXPECT_EQ(console.attr_at(3, 12), 0x1E);
}

TEST_F(WindowOutput, PutTextNeitherWrapsNorLeavesTheScreen) {
  windows.put_text(4, 75, 0x07, "0123456789");
  // Columns 75..80 hold six characters; the other four are dropped and do not go on to row 5.
  EXPECT_EQ(text(4, 75, 6), "012345");
  EXPECT_EQ(text(5, 1, 4), "    ");
  // Characters that are clipped still use up columns: "abc" falls on -2..0, so "def" lands on
  // 1..3.
  windows.put_text(5, -2, 0x07, "abcdef");  // starts left of the screen: clipped
  EXPECT_EQ(text(5, 1, 4), "def ");
  windows.put_text(26, 1, 0x07, "lost");
  windows.put_text(0, 1, 0x07, "lost");
  // The length is given because a plain literal would already end at the zero byte, and the cut
  // would not be tested.
  windows.put_text(6, 1, 0x07, std::string_view("ab\0cd", 5));  // ends at the zero byte
  EXPECT_EQ(text(6, 1, 5), "ab   ");
}

TEST_F(WindowOutput, CentredStartColumnFormula) {
  struct Row {
    const char* legend;
    int left, right;
    std::string text;
    int start;
  };
  // With an odd remainder the extra blank goes to the right: "ABC" in 80 columns takes 39..41,
  // leaving 38 before it and 39 after.
  for (const Row& row : {Row{"even room", 1, 80, "ABCD", 39},      // (80 - 4) / 2 + 1
                         Row{"odd room", 1, 80, "ABC", 39},        // (77) / 2 + 1
                         Row{"narrow field", 10, 21, "12.5", 14},  // (26) / 2 + 1
                         Row{"exact fit", 5, 9, "HELLO", 5},
                         Row{"longer than the room", 5, 8, "HELLO", 4},  // (7) / 2 + 1
                         Row{"empty", 1, 80, "", 41}}) {
    SCOPED_TRACE(row.legend);
    // Plain division is enough here because no row of the table makes the sum negative.
    const int start = (row.left + row.right - 1 - static_cast<int>(row.text.size())) / 2 + 1;
    EXPECT_EQ(start, row.start);
    windows.fill_area(8, 1, 1, 80, 0x07, ' ');
    windows.put_text_centered(8, row.left, row.right, 0x1F, row.text);
    if (!row.text.empty()) {
      EXPECT_EQ(text(8, start, static_cast<int>(row.text.size())), row.text);
      // A blank just before the start shows that the text does not begin earlier.
      EXPECT_EQ(console.cell(8, start - 1).ch, ' ');
    }
  }
  // A start left of column 1 is clipped at the edge, the rest written.
  windows.put_text_centered(9, 1, 4, 0x1F, "ABCDEFGHIJ");  // start (4 - 10) / 2 + 1 = -2
  // Columns -2..0 swallow "ABC", so the fourth character is the first one seen.
  EXPECT_EQ(text(9, 1, 8), "DEFGHIJ ");
}

TEST_F(WindowOutput, FillAreaClipped) {
  // Five by five from (24, 78) leaves two rows and three columns on the screen.
  windows.fill_area(24, 78, 5, 5, 0x4F, '#');
  EXPECT_EQ(text(24, 77, 4), " ###");
  EXPECT_EQ(text(25, 78, 3), "###");
  EXPECT_EQ(console.attr_at(25, 80), 0x4F);
  windows.fill_area(24, 78, 2, 3, kKeepAttr, '-');
  EXPECT_EQ(text(25, 78, 3), "---");
  EXPECT_EQ(console.attr_at(25, 79), 0x4F);
  // The size counts from the given corner, not from the edge: five rows from -3 reach row 1, six
  // columns reach column 2.
  windows.fill_area(-3, -3, 5, 6, 0x07, '*');  // rows -3..1, columns -3..2
  EXPECT_EQ(text(1, 1, 3), "** ");
  EXPECT_EQ(text(2, 1, 3), "   ");
}

TEST_F(WindowOutput, WritePositionCharsAndCursor) {
  windows.fill_area(10, 1, 1, 80, 0x1E, '.');
  windows.goto_cell(10, 5);
  windows.put_chars(kKeepAttr, 3, "abcdef");
  EXPECT_EQ(text(10, 4, 5), ".abc.");
  EXPECT_EQ(console.attr_at(10, 6), 0x1E);
  // Writing three characters moves the write position from column 5 to 8, where the next call
  // carries on.
  EXPECT_EQ(windows.write_col(), 8);
  windows.put_chars(0x70, 10, "xy");  // never past the text given
  EXPECT_EQ(text(10, 8, 3), "xy.");
  EXPECT_EQ(console.attr_at(10, 8), 0x70);

  // The position was 10 after "xy", so this steps back onto the 'y'.
  windows.move_cell(0, -1);  // the editor's backspace
  windows.fill_here(1, 1, kKeepAttr, ' ');
  EXPECT_EQ(text(10, 8, 3), "x .");
  EXPECT_EQ(console.attr_at(10, 9), 0x70);
  // The cursor lands on column 9 because filling does not move the write position.
  windows.set_cursor();
  EXPECT_EQ(console.cursor_row(), 10);
  EXPECT_EQ(console.cursor_col(), 9);

  windows.goto_cell(25, 79);
  windows.put_chars(0x07, 4, "WXYZ");
  EXPECT_EQ(text(25, 79, 2), "WX");
  // The write position has run on to column 83; only the cursor is held at 80.
  windows.set_cursor();  // kept on the screen
  EXPECT_EQ(console.cursor_col(), 80);

  windows.cursor_visible(false);
  EXPECT_FALSE(console.cursor_shown());
  windows.cursor_visible(true);
  EXPECT_TRUE(console.cursor_shown());
}

TEST_F(WindowOutput, EachWindowHasItsOwnWritePosition) {
  windows.goto_cell(3, 3);
  windows.window_open(5, 5, 5, 5, 0x07, 0x07, 1, 0);
  // Opening at (5, 5) sets the new window's position to (6, 6).
  EXPECT_EQ(windows.write_row(), 6);  // inside the frame
  windows.goto_cell(7, 7);
  windows.window_close();
  // The move to (7, 7) belonged to the closed window, so the base window's own position is back.
  EXPECT_EQ(windows.write_row(), 3);
  EXPECT_EQ(windows.write_col(), 3);
}

TEST_F(WindowOutput, KeysAndMonochromeComeFromTheConsole) {
  console.set_monochrome(true);
  // The flag is read only here and not on each query, so a change on the console needs this call
  // to be noticed.
  windows.screen_init();
  EXPECT_TRUE(windows.monochrome());
  console.push_keys({0x3B00, 0x1C0D});
  // Looking at a key leaves it in the queue, so the read that follows returns the same one.
  EXPECT_EQ(windows.key_ready(), 0x3B00);
  EXPECT_EQ(windows.key_read(), 0x3B00);
  EXPECT_EQ(windows.key_read(), 0x1C0D);
  EXPECT_EQ(windows.key_ready(), 0);
  windows.window_options(0x80);
  EXPECT_EQ(windows.options(), 0x80);
}

}  // namespace
}  // namespace qx
