/*
 * Drives two text regions that share one 80-column in-memory console, the menu on rows 1 to 9 and
 * the receive area on rows 10 to 25. Each region keeps its own write position and must leave the
 * other's rows alone. The console has a single visible cursor, which follows the region that last
 * wrote or placed it.
 */
#include <gtest/gtest.h>

#include "memory_console.h"
#include "text_region.h"

namespace qx {
namespace {

// Rows are compared at their full 80 columns, so leftovers behind the expected text also fail a
// test.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

class TextRegionTest : public ::testing::Test {
 protected:
  // Declared first because both regions are constructed from it.
  MemoryConsole console;
  TextRegion menu{console, 1, 9};
  TextRegion receive{console, 10, 25, 0x1E};
};

TEST_F(TextRegionTest, WritesAtThePositionWithCrLfAndMovesTheCursor) {
  receive.write("ab\r\ncd");
  EXPECT_EQ(console.row_text(10), padded("ab"));
  EXPECT_EQ(console.row_text(11), padded("cd"));
  EXPECT_EQ(console.attr_at(11, 1), 0x1E);
  EXPECT_EQ(console.attr_at(11, 3), 0x07);  // untouched
  EXPECT_EQ(receive.row(), 11);
  EXPECT_EQ(receive.col(), 3);
  EXPECT_EQ(console.cursor_row(), 11);
  EXPECT_EQ(console.cursor_col(), 3);
  receive.write("\rX");  // CR alone returns to column 1 of the same row
  EXPECT_EQ(console.row_text(11), padded("Xd"));
  receive.write("\nY");  // LF alone keeps the column
  EXPECT_EQ(console.row_text(12), padded(" Y"));
}

TEST_F(TextRegionTest, WrapsAfterColumn80) {
  receive.write(std::string(79, '-') + "|next");
  EXPECT_EQ(console.row_text(10), std::string(79, '-') + "|");
  EXPECT_EQ(console.row_text(11), padded("next"));

  menu.move_to(3, 80);
  // Filling column 80 moves the position to the next row at once, not when the next character
  // arrives.
  menu.write("Z");
  EXPECT_EQ(menu.row(), 4);
  EXPECT_EQ(menu.col(), 1);
}

TEST_F(TextRegionTest, ScrollsOnlyItsOwnRows) {
  menu.move_to(9, 1);
  menu.write("menu row 9");
  for (int i = 0; i < 16; ++i) receive.write("line " + std::to_string(i) + "\r\n");
  // 16 lines and a final line feed in 16 rows: one scroll, the bottom row blank.
  EXPECT_EQ(console.row_text(10), padded("line 1"));
  EXPECT_EQ(console.row_text(24), padded("line 15"));
  EXPECT_EQ(console.row_text(25), padded(""));
  // The row that scrolls in takes the region's own attribute.
  EXPECT_EQ(console.attr_at(25, 40), 0x1E);
  EXPECT_EQ(receive.row(), 25);
  EXPECT_EQ(console.row_text(9), padded("menu row 9"));

  // Scrolling carries attributes along with characters.
  console.put_cell(24, 5, Cell{'#', 0x4F});
  // The position is on row 25, the last of the band, so this line feed scrolls and the marked cell
  // goes from row 24 to 23.
  receive.write("\n");
  EXPECT_EQ(console.cell(23, 5), (Cell{'#', 0x4F}));
}

TEST_F(TextRegionTest, SaveRestoreAndRegionsKeepTheirOwnPositions) {
  menu.move_to(7, 15);
  menu.write("ENTER CHOICE: ");
  // The prompt has 14 characters, so the saved column is 15 + 14 = 29.
  menu.save_cursor();
  menu.move_to(8, 22);
  menu.write("INVALID ENTRY");
  menu.restore_cursor();
  EXPECT_EQ(console.cursor_row(), 7);
  EXPECT_EQ(console.cursor_col(), 29);

  receive.write("hex");
  EXPECT_EQ(console.cursor_row(), 10);
  // Writing to the receive area took the shared cursor away; this brings it back without writing
  // anything.
  menu.place_cursor();
  EXPECT_EQ(console.cursor_col(), 29);
  menu.write("5");
  EXPECT_EQ(console.cell(7, 29).ch, '5');
}

TEST_F(TextRegionTest, BackspaceBellAndClipping) {
  menu.move_to(7, 2);
  // The extra backspaces stop at column 1 and do not climb to the row above.
  menu.write("\b\b\bA\a");
  EXPECT_EQ(console.cell(7, 1).ch, 'A');
  EXPECT_EQ(console.bell_count(), 1);

  menu.move_to(30, 100);  // clamped into the band and the screen
  EXPECT_EQ(menu.row(), 9);
  EXPECT_EQ(menu.col(), 80);
  menu.move_to(0, 0);
  EXPECT_EQ(menu.row(), 1);
  EXPECT_EQ(menu.col(), 1);

  // Past the last row of the menu band the band scrolls; the receive area is never touched.
  receive.write("keep");
  menu.move_to(9, 1);
  // From row 9 the 200 characters need three rows (80 + 80 + 40), so the band scrolls twice.
  menu.write(std::string(200, 'm'));
  EXPECT_EQ(console.row_text(10), padded("keep"));
}

TEST_F(TextRegionTest, ClearBlanksTheBandInItsAttribute) {
  console.clear(Cell{'x', 0x07});
  receive.clear();
  EXPECT_EQ(console.row_text(9), std::string(80, 'x'));
  EXPECT_EQ(console.row_text(10), padded(""));
  EXPECT_EQ(console.attr_at(25, 80), 0x1E);
  EXPECT_EQ(receive.row(), 10);
  menu.move_to(2, 5);
  // The cell under the position is cleared too: from column 5 on, four x remain.
  menu.clear_to_end_of_line();
  EXPECT_EQ(console.row_text(2), "xxxx" + std::string(76, ' '));
}

}  // namespace
}  // namespace qx
