/*
 * Keeps the title and key bar texts in one constant table, read by screen index. The views handed
 * out point at string literals, so callers may keep them.
 */
#include "screen.h"

#include <array>

namespace qx::datadisp {

namespace {

struct ScreenTexts {
  std::string_view title;
  std::string_view key_bar;
};

// The position in the table is the screen index, so reordering the rows would give screens each
// other's texts.
constexpr std::array<ScreenTexts, kScreenCount> kScreens{{
    {" --== KESTRAND QX-770 DATA DISPLAY ==--  v1.2 ",
     " F1/Ctrl F2/Pause F3/Clr F5/Data-Log F6/Raw-Log F7/Cfg F9/Swap F10/Exit"},
    {" --== SAT STATUS ==-- ", " F1/Ctrl F2/Page F3/Satsched F8/Disk F9/Swap F10/Exit "},
    {" --== RAW SERIAL DATA ==-- ",
     " F1/Ctrl F2/Pause F3/Clr F5/Data-Log F6/Raw-Log F9/Swap F10/Exit "},
    {" --== SETUP VALUES ==-- ",
     " F1/Ctrl F2/Edit F3/Save F4/Retrieve F8/Advance F9/Swap F10/Exit "},
    {" --== SETUP VALUES ==-- ", " F1/Ctrl F2/Update F9/Swap F10/Exit "},
    {" --== CONFIGURE DATA LOG ==-- ",
     " F1/Ctrl F2/Edit F3/Save F4/Retrieve F8/Advance F9/Swap F10/Exit "},
}};

const ScreenTexts& texts(int index) {
  // A negative index becomes a huge unsigned value, so at() throws std::out_of_range for it as for
  // 6.
  return kScreens.at(static_cast<std::size_t>(index));
}

}  // namespace

std::string_view screen_title(int index) { return texts(index).title; }
std::string_view screen_key_bar(int index) { return texts(index).key_bar; }

}  // namespace qx::datadisp
