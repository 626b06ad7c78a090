/*
 * Paints the fixed parts straight into console cells at given rows and columns, and sends prompts,
 * typed characters and received text through two text regions that each keep their own position.
 * indicator_length_ links the two log indicator methods: showing the indicator records its length,
 * and clearing it redraws that many separator characters and sets the length back to 0.
 */
#include "screen.h"

#include <array>
#include <cstdio>
#include <string>

#include "messages.h"

namespace qx::cdu {
namespace {

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kDoubleLine = 0xCD;
constexpr int kBannerBlocks = 25;
// 15 is the length of kLogIndicator and has to change with it: 15 + 64 characters fill columns 1
// to 79.
constexpr int kIndicatorMaxName = CduScreen::kSeparatorEnd - 15;  // the longest name that fits

struct MenuItem {
  int number;
  const char* text;
};

constexpr std::array<MenuItem, 9> kMainMenu = {{
    {1, "Exit Program"},
    {2, "Initialize Position"},
    {3, "Initialize Time"},
    {4, "Control Output Message"},
    {5, "Change Receiver Setup"},
    {6, "Send altitude"},
    {7, "Restart the Receiver"},
    {8, "Toggle logging data to file"},
    {9, "Change baud rate for port 2"},
}};

}  // namespace

CduScreen::CduScreen(Console& console)
    : console_(console),
      top_(console, 1, kSeparatorRow),
      receive_(console, kReceiveTop, kReceiveBottom) {}

void CduScreen::put_text(int row, int col, std::string_view text) {
  for (const char c : text) {
    if (col > kScreenCols) break;
    console_.put_cell(row, col++, Cell{static_cast<std::uint8_t>(c), 0x07});
  }
}

void CduScreen::draw() {
  receive_.clear();
  top_.clear();
  const std::string blocks(kBannerBlocks, static_cast<char>(kFullBlock));
  put_text(1, 5, blocks + kBannerText + blocks);
  for (std::size_t i = 0; i < kMainMenu.size(); ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%2d.  %s", kMainMenu[i].number, kMainMenu[i].text);
    // Items 1-4 in the left column (rows 2-5), items 5-9 in the right one (rows 2-6).
    if (i < 4) {
      put_text(2 + static_cast<int>(i), 5, line);
    } else {
      put_text(2 + static_cast<int>(i) - 4, 40, line);
    }
  }
  put_text(kErrorRow, 10, kLastErrorLabel);
  put_text(kSeparatorRow, 1, std::string(kSeparatorEnd, static_cast<char>(kDoubleLine)));
  // The separator has just been drawn whole, so no indicator is left to clear.
  indicator_length_ = 0;
}

void CduScreen::show_prompt(std::string_view text) {
  top_.move_to(kPromptRow, kPromptCol);
  top_.write(std::string(kPromptWidth, ' '));
  top_.move_to(kPromptRow, kPromptCol);
  top_.write(text);
}

void CduScreen::show_error(std::string_view text) {
  // Padding to 59 characters overwrites columns 22 to 80, so a short message wipes a longer one
  // and a single blank empties the line.
  std::string line(text.substr(0, kErrorWidth));
  line.resize(kErrorWidth, ' ');
  top_.save_cursor();
  put_text(kErrorRow, kErrorCol, line);
  top_.restore_cursor();
}

void CduScreen::show_received(std::string_view text) {
  receive_.write(text);
  // Puts the cursor back in the top region, where the operator may be in the middle of an answer.
  top_.place_cursor();
}

void CduScreen::echo(char c) { top_.put_char(static_cast<std::uint8_t>(c)); }

void CduScreen::erase_back() {
  int row = top_.row();
  int col = top_.col() - 1;
  if (col < 1) {
    // The echo had wrapped to the next row: take back the last column of the row above.
    if (row == top_.top()) return;
    --row;
    col = kScreenCols;
  }
  top_.move_to(row, col);
  top_.put_char(' ');
  // Writing the blank moved the position on by one column, so it is set back for the next key.
  top_.move_to(row, col);
}

void CduScreen::show_log_indicator(std::string_view name) {
  if (name.size() > static_cast<std::size_t>(kIndicatorMaxName)) {
    name = name.substr(name.size() - kIndicatorMaxName);
  }
  std::string text = kLogIndicator;
  for (const char c : name) text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // Clears with the old length first, so a shorter name leaves nothing of a longer one.
  clear_log_indicator();
  indicator_length_ = static_cast<int>(text.size());
  // For LOG.TXT the text is 15 + 7 = 22 characters long and starts at column 79 + 1 - 22 = 58.
  put_text(kSeparatorRow, kSeparatorEnd + 1 - indicator_length_, text);
}

void CduScreen::clear_log_indicator() {
  if (indicator_length_ == 0) return;
  put_text(
      kSeparatorRow, kSeparatorEnd + 1 - indicator_length_,
      std::string(static_cast<std::size_t>(indicator_length_), static_cast<char>(kDoubleLine)));
  indicator_length_ = 0;
}

void CduScreen::finish() { console_.set_cursor(kScreenRows, 1); }

}  // namespace qx::cdu
