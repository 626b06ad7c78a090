/*
 * Checks the window layer against an in-memory screen. The fixture fills the screen with a pattern
 * and keeps a copy, so a test can open, title, write and close windows and then compare cells or
 * rows of text, or the whole screen with that copy. Expected positions are worked out by hand in
 * absolute rows and columns counted from 1. The fatal error tests also catch the exception and
 * then look at the box left on the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "memory_console.h"
#include "text_windows.h"

namespace qx {
namespace {

// Windows a test leaves open are simply dropped with the fixture; a test that compares with
// `before` has to close them first.
class TextWindowsTest : public ::testing::Test {
 protected:
  // A screen with a different character and attribute in every cell, so that any cell a
  // window fails to restore shows.
  void SetUp() override {
    // Cell (1, 1) gets 'A' + 8 = 'I' with attribute 14. One column to the right moves the letter
    // by 1 and one row down by 7, wrapping after 'Z', so cells put back one place off do not
    // match.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        console.put_cell(row, col, Cell{static_cast<std::uint8_t>('A' + (row * 7 + col) % 26),
                                        static_cast<std::uint8_t>((row * 13 + col) & 0xFF)});
      }
    }
    // `windows` is already constructed here, but its constructor writes no cell, so the copy holds
    // the pattern alone.
    before = snapshot();
  }
  // Cells go in row by row, so (row, col) is at index (row - 1) * 80 + col - 1. The fatal error
  // test indexes `before` that way.
  std::vector<Cell> snapshot() const {
    std::vector<Cell> cells;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) cells.push_back(console.cell(row, col));
    }
    return cells;
  }
  // Screen columns count from 1 and string positions from 0, hence the col - 1.
  std::string text(int row, int col, int length) const {
    return console.row_text(row).substr(static_cast<std::size_t>(col - 1),
                                        static_cast<std::size_t>(length));
  }

  // Must stay declared before `windows`, which keeps a reference to it and is constructed from it.
  MemoryConsole console;
  TextWindows windows{console};
  std::vector<Cell> before;
};

TEST_F(TextWindowsTest, CentringWithEvenAndOddDifferences) {
  struct Row {
    const char* legend;
    int rows, cols;
    int top, left;
  };
  // For 4 rows by 41 columns, top = 21 / 2 + 1 = 11 and left = 39 / 2 + 1 = 20. That leaves 10
  // rows above and 11 below, 19 columns on the left and 20 on the right.
  for (const Row& row : {Row{"even differences", 5, 40, 11, 21},
                         Row{"odd differences: extra row below, extra column right", 4, 41, 11, 20},
                         Row{"full screen", 25, 80, 1, 1},
                         Row{"fatal box size", 5, 42, 11, 20}}) {
    SCOPED_TRACE(row.legend);
    windows.window_open(0, 0, row.rows, row.cols, 0x1F, 0x1E, 1, 0);
    const int bottom = row.top + row.rows - 1;
    const int right = row.left + row.cols - 1;
    EXPECT_EQ(console.cell(row.top, row.left), (Cell{0xDA, 0x1E}));
    EXPECT_EQ(console.cell(bottom, right), (Cell{0xD9, 0x1E}));
    // Space above versus below, left versus right.
    EXPECT_EQ(row.top - 1, (25 - row.rows) / 2);
    EXPECT_EQ(80 - right, (80 - row.cols) - (row.left - 1));
    // Closing here gives the next size an empty window list and the untouched pattern.
    windows.window_close();
  }
  // Only one of the two centred.
  windows.window_open(3, 0, 4, 10, 0x07, 0x07, 1, 0);
  // A zero centres only its own direction: row 3 stays as given and left becomes (80 - 10) / 2 + 1
  // = 36.
  EXPECT_EQ(console.cell(3, 36).ch, 0xDA);
  windows.window_open(0, 7, 4, 10, 0x07, 0x07, 1, 0);
  EXPECT_EQ(console.cell(11, 7).ch, 0xDA);
}

TEST_F(TextWindowsTest, FrameStylesAndInsideAsListed) {
  // Rows 2 to 5 and columns 3 to 8. The inside is therefore rows 3 and 4, columns 4 to 7, and only
  // there does the text attribute apply.
  windows.window_open(2, 3, 4, 6, 0x1F, 0x4E, 2, 0);
  EXPECT_EQ(text(2, 3, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(text(3, 3, 6), "\xBA    \xBA");
  EXPECT_EQ(text(4, 3, 6), "\xBA    \xBA");
  EXPECT_EQ(text(5, 3, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(console.attr_at(2, 3), 0x4E);
  EXPECT_EQ(console.attr_at(3, 3), 0x4E);
  EXPECT_EQ(console.attr_at(3, 4), 0x1F);
  EXPECT_EQ(console.attr_at(4, 7), 0x1F);

  windows.window_open(10, 10, 3, 3, 0x07, 0x07, 1, 0);
  EXPECT_EQ(text(10, 10, 3), "\xDA\xC4\xBF");
  EXPECT_EQ(text(11, 10, 3), "\xB3 \xB3");
  EXPECT_EQ(text(12, 10, 3), "\xC0\xC4\xD9");

  windows.window_open(15, 10, 3, 3, 0x07, 0x07, 0, 0);
  EXPECT_EQ(text(15, 10, 3), "   ");

  // The first eight characters are the ones window_open draws, in the order top left, top, top
  // right, left, right, bottom left, bottom, bottom right.
  EXPECT_EQ(frame_style(1), "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9\xC3\xC4\xB4\xC2\xB3\xC1\xC5");
  EXPECT_EQ(frame_style(2), "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC\xCC\xCD\xB9\xCB\xBA\xCA\xCE");
  EXPECT_EQ(frame_style(0), std::string(15, ' '));
  // window_open indexes the string without a length check, so a shorter entry would be read past
  // its end.
  for (int style = 0; style < kFrameStyleCount; ++style) EXPECT_EQ(frame_style(style).size(), 15u);
}

TEST_F(TextWindowsTest, ClosingInReverseOrderRestoresEveryCell) {
  windows.window_open(1, 1, 25, 80, 0x4F, 0x70, 2, 0);
  const std::vector<Cell> screen = snapshot();
  // Centred on rows 8 to 17 and columns 26 to 55, wholly over the first window.
  windows.window_open(0, 0, 10, 30, 0x1F, 0x6E, 1, 0);
  windows.put_text(12, 30, 0x0E, "inside the second");  // columns 26..55
  // Columns 60 to 89, of which 60 to 80 are on the screen; the fill below is 21 wide for that
  // reason. The saved cells must still line up when rows run past the edge.
  windows.window_open(5, 60, 10, 30, 0x70, 0x70, 2, 0);  // partly off the screen
  windows.fill_area(5, 60, 10, 21, 0x00, 'x');
  windows.window_close();
  // The second window's cells were saved before the text went in, so closing it takes the text
  // away too.
  windows.window_close();
  EXPECT_EQ(snapshot(), screen);
  windows.window_close();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(windows.open_windows(), 0);
}

TEST_F(TextWindowsTest, TitlesAlignedAndCut) {
  windows.window_open(5, 11, 6, 20, 0x1F, 0x1E, 2, 0);  // columns 11..30
  windows.window_title(4, 8, 0x70, "LEFT");
  // Right alignment ends just inside the corner: 30 - 5 = 25, so the word covers columns 25 to 29.
  windows.window_title(4, 9, kKeepAttr, "RIGHT");
  windows.window_title(5, 11, 0x4F, "MID");
  EXPECT_EQ(text(5, 11, 20), "\xC9LEFT\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCDRIGHT\xBB");
  EXPECT_EQ(console.attr_at(5, 12), 0x70);
  EXPECT_EQ(console.attr_at(5, 29), 0x1E);  // -1: the frame's attribute
  // Centred between columns 11 and 30: start (11 + 30 - 1 - 3) / 2 + 1 = 19.
  EXPECT_EQ(text(10, 18, 5), "\xCDMID\xCD");
  EXPECT_EQ(console.attr_at(10, 19), 0x4F);

  windows.window_open(15, 1, 3, 10, 0x1F, 0x1E, 1, 0);  // room for 8 characters
  windows.window_title(4, 8, kKeepAttr, "ABCDEFGHIJKL");
  // The literal is split because a hex escape takes in all hex digits that follow it; joined, the
  // 'A' would become part of the escape.
  EXPECT_EQ(text(15, 1, 10), "\xDA" "ABCDEFGH" "\xBF");
  // A title that fills the room starts in column 2 whatever the alignment: centred (1 + 10 - 1 -
  // 8) / 2 + 1 = 2, right 10 - 8 = 2.
  windows.window_title(4, 11, kKeepAttr, "0123456789");
  EXPECT_EQ(text(15, 1, 10), "\xDA" "01234567" "\xBF");
  windows.window_title(5, 9, kKeepAttr, "0123456789");
  EXPECT_EQ(text(17, 1, 10), "\xC0" "01234567" "\xD9");
}

TEST_F(TextWindowsTest, FullScreenTitleIsCentredByTheFormula) {
  windows.window_open(1, 1, 25, 80, 0x4F, 0x70, 2, 0);
  const std::string title = " --== KESTRAND QX-770 DATA DISPLAY ==--  v1.2 ";  // 46
  windows.window_title(4, 11, 0x70, title);
  EXPECT_EQ(text(1, 18, 46), title);  // (1 + 80 - 1 - 46) / 2 + 1
  // The title covers columns 18 to 63, so 17 and 64 must still show the frame line.
  EXPECT_EQ(console.cell(1, 17).ch, 0xCD);
  EXPECT_EQ(console.cell(1, 64).ch, 0xCD);
}

TEST_F(TextWindowsTest, FatalErrorsShowTheBoxAndThrow) {
  struct Row {
    const char* legend;
    int code;
    std::string message;
  };
  for (const Row& row : {Row{"ninth window", kFatalTooManyWindows, "Too many windows!"},
                         Row{"close with none open", kFatalNoWindow, "No window to remove!"}}) {
    SCOPED_TRACE(row.legend);
    windows.screen_init();
    // Hidden first, so that finding the cursor shown later proves the fatal path turned it on.
    console.show_cursor(false);
    try {
      if (row.code == kFatalTooManyWindows) {
        // Eight windows overlap in steps of one row and column, so the base screen comes back only
        // if they are closed newest first.
        for (int i = 0; i < TextWindows::kMaxWindows; ++i) {
          windows.window_open(1 + i, 1 + i, 10, 10, 0x1F, 0x1F, 1, 0);
        }
        EXPECT_EQ(windows.open_windows(), 8);
        windows.window_open(20, 60, 3, 3, 0x1F, 0x1F, 1, 0);
      } else {
        windows.window_close();
      }
      ADD_FAILURE() << "no FatalError";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.code, row.code);
      EXPECT_EQ(e.lines[0], row.message);
      EXPECT_EQ(e.lines[1], "");
      EXPECT_EQ(e.lines[2], "Program halted.");
      // The middle line is empty for these codes, which makes two newlines in a row.
      EXPECT_EQ(e.report(), row.message + "\n\nProgram halted.\n");
    }
    // The box: window_open (0, 0, 5, 42, 0x70, 0xF0, 2, 6) on the restored base screen.
    EXPECT_EQ(console.cell(11, 20), (Cell{0xC9, 0xF0}));
    EXPECT_EQ(console.cell(15, 61), (Cell{0xBC, 0xF0}));
    const int length = static_cast<int>(row.message.size());
    // The box spans columns 20 to 61. "Too many windows!" has 17 characters: 63 / 2 + 1 = 32.
    const int start = (20 + 61 - 1 - length) / 2 + 1;
    EXPECT_EQ(text(12, start, length), row.message);
    EXPECT_EQ(console.attr_at(12, start), 0x70);
    EXPECT_EQ(text(14, 33, 15), "Program halted.");  // (80 - 15) / 2 + 1
    // Row 13 belongs to the empty second line, so the inside of the box stays blank there.
    EXPECT_EQ(text(13, 21, 40), std::string(40, ' '));
    EXPECT_EQ(console.cell(1, 1), before[0]);  // the windows' cells were given back
    EXPECT_EQ(console.cell(20, 60), before[19 * 80 + 59]);
    EXPECT_TRUE(console.cursor_shown());
    EXPECT_GT(console.refresh_count(), 0);
    windows.window_close();  // the box is an ordinary window afterwards
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(TextWindowsTest, HeapErrorWhenTheSavedCellsRunOut) {
  // Room for 200 saved cells, exactly two windows of 10 by 10. Closing one has to give its 100
  // back, or the third window would already fail.
  TextWindows small{console, 200};
  small.window_open(1, 1, 10, 10, 0x07, 0x07, 1, 0);
  small.window_open(1, 1, 10, 10, 0x07, 0x07, 1, 0);
  small.window_close();
  small.window_open(1, 1, 10, 10, 0x07, 0x07, 1, 0);  // 200 cells: still fits
  try {
    // No cells are left, so even a single one is too many.
    small.window_open(5, 5, 1, 1, 0x07, 0x07, 1, 0);
    FAIL() << "no FatalError";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.code, kFatalHeap);
    EXPECT_EQ(e.lines[0], "Not enough Heap space!");
    EXPECT_EQ(e.lines[1].rfind("core=", 0), 0u);
    EXPECT_NE(e.lines[1].find("/farcore="), std::string::npos);
  }
  // The box itself needs 5 * 42 = 210 cells, more than the limit, so it shows only because the
  // fatal path opens it unchecked.
  EXPECT_EQ(text(12, 30, 22), "Not enough Heap space!");  // (20 + 61 - 1 - 22) / 2 + 1
}

TEST_F(TextWindowsTest, NoticeHoldsTheRowUntilTheNextKey) {
  windows.show_notice(25, 0x4F, "Cannot save setup.dat: No space left on device");
  EXPECT_TRUE(windows.notice_shown());
  EXPECT_EQ(console.row_text(25),
            std::string(17, ' ') + "Cannot save setup.dat: No space left on device" +
                std::string(17, ' '));
  EXPECT_EQ(console.attr_at(25, 1), 0x4F);
  EXPECT_EQ(console.attr_at(25, 80), 0x4F);
  // A second notice before the key replaces the text and keeps the row of the first.
  windows.show_notice(25, 0x4F, std::string(90, 'x'));
  // The text is cut to 80 characters and starts at (1 + 80 - 1 - 80) / 2 + 1 = 1.
  EXPECT_EQ(console.row_text(25), std::string(80, 'x'));
  console.push_keys({0x3B00, 0x3C00});
  EXPECT_EQ(windows.key_read(), 0x3B00);
  EXPECT_FALSE(windows.notice_shown());
  // Restoring the pattern, not the first notice, shows that the second notice did not save the row
  // again.
  EXPECT_EQ(snapshot(), before);
  // Only the first key takes it away.
  EXPECT_EQ(windows.key_read(), 0x3C00);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(TextWindowsTest, NoticeNeverLandsInAWindowsSavedCells) {
  // A window opened over the notice keeps the row as it was before the notice, and so does
  // one that closes under it.
  windows.show_notice(24, 0x4F, "notice");
  // Covers rows 20 to 25, including the notice on row 24. Had the notice been saved with the
  // window, closing would bring it back.
  windows.window_open(20, 1, 6, 80, 0x07, 0x07, 1, 0);
  EXPECT_FALSE(windows.notice_shown());
  windows.window_close();
  EXPECT_EQ(snapshot(), before);

  windows.window_open(20, 1, 6, 80, 0x07, 0x07, 1, 0);
  const std::vector<Cell> framed = snapshot();
  // This notice lies on the window's bottom frame line, so the cells kept under it are frame
  // cells. They must go back before the window's own saved cells do, or the frame line would be
  // left on the screen.
  windows.show_notice(25, 0x4F, "notice");
  windows.window_close();
  EXPECT_EQ(snapshot(), before);
  windows.window_open(20, 1, 6, 80, 0x07, 0x07, 1, 0);
  EXPECT_EQ(snapshot(), framed);
}

// Codes 2 and 5 are covered by the fatal error test; 0 and 9 lie just outside the valid range.
TEST(FatalMessages, ByCode) {
  EXPECT_EQ(fatal_message(1), "Not enough Heap space!");
  EXPECT_EQ(fatal_message(3), "Too many virtual windows!");
  EXPECT_EQ(fatal_message(4), "Perm window out of order!");
  EXPECT_EQ(fatal_message(6), "Hidden window not found!");
  EXPECT_EQ(fatal_message(7), "Virtual screen not found!");
  EXPECT_EQ(fatal_message(8), "Video page not available!");
  EXPECT_EQ(fatal_message(9), "");
  EXPECT_EQ(fatal_message(0), "");
}

}  // namespace
}  // namespace qx
