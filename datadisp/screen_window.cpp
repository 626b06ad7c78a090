/*
 * Opens the frame first, because the title and key bar, looked up by the same index, are then
 * written over its top and bottom rows.
 */
#include "screen_window.h"

#include "screen.h"

namespace qx::datadisp {

void open_screen_window(Context& context, int index) {
  TextWindows& windows = context.windows;
  windows.window_open(1, 1, 25, 80, context.attr(3), context.attr(3), 2, 0);
  windows.window_title(4, 0, kKeepAttr, screen_title(index));
  windows.put_text_centered(25, 1, 80, context.attr(3), screen_key_bar(index));
  windows.cursor_visible(false);
}

}  // namespace qx::datadisp
