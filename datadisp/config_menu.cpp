/*
 * Edits context.pending while context.config stays as the screen and the port use it.
 * system_config_menu copies config into pending, then keeps calling config_pick and stores what it
 * returns, until EXIT or Esc; the baud rate reaches pending through run_baud_menu and baud_pick.
 * save_config writes pending to the file without putting it into effect. That is left to
 * apply_system_config, which compares the two after the menu and carries the differences into
 * config.
 */
#include "config_menu.h"

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "context.h"
#include "main_screen.h"
#include "port_io.h"

namespace qx::datadisp {

// The order is fixed by the code: digit keys give key - '1', items 0 and 1 are the comm_port
// values, 2 and 3 the display_mode values plus 2, and 5 and 6 are kBaudItemIndex and kConfigExit.
const std::array<std::string_view, 7> kConfigItems{
    "  1 - COMM PORT 1  ", "  2 - COMM PORT 2  ", "  3 -    COLOR     ", "  4 - MONOCHROME   ",
    "  5 - SAVE CONFG   ", "  6 - BAUD RATE    ", "  7 -    EXIT      ",
};

const std::array<std::string_view, 4> kBaudItems{" 1 - 1200 ", " 2 - 2400 ", " 3 - 4800 ",
                                                 " 4 - 9600 "};

namespace {

constexpr int kBaudItemIndex = 5;
constexpr std::uint8_t kEnterChar = 0x0D;
constexpr std::uint8_t kEscChar = 0x1B;
constexpr std::uint8_t kUpScan = 0x48;
constexpr std::uint8_t kDownScan = 0x50;

// A key holds its character in the low byte and its scan code in the high one: 0x4800 is character
// 0, scan 0x48, taken as up.
std::uint8_t char_of(std::uint16_t key) { return static_cast<std::uint8_t>(key & 0xFF); }
std::uint8_t scan_of(std::uint16_t key) { return static_cast<std::uint8_t>(key >> 8); }

// Meant for steps of one: with 7 items, 7 gives 0 and -1 gives 6. An index further past the end
// also gives 0, not a remainder.
int wrap(int index, int count) {
  if (index >= count) return 0;
  if (index < 0) return count - 1;
  return index;
}

void draw_item(Context& context, int top, int left, std::span<const std::string_view> items,
               int index, int attr) {
  // An index with no item draws nothing instead of reading outside the span.
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  context.windows.put_text(top + 1 + index, left + 1, attr,
                           items[static_cast<std::size_t>(index)]);
}

// The baud rate sub-menu beside the menu; its pick becomes the pending rate.
void run_baud_menu(Context& context) {
  TextWindows& windows = context.windows;
  windows.window_open(14, 40, 6, 12, context.attr(2), context.attr(8), 1, 0);
  for (std::size_t i = 0; i < kBaudItems.size(); ++i) {
    windows.put_text(15 + static_cast<int>(i), 41, context.attr(2), kBaudItems[i]);
  }
  const int index = baud_pick(context, 14, 40, kBaudItems);
  // Esc gives config's rate, so it also undoes a rate picked earlier: with config 3 and pending 1,
  // Esc leaves 3.
  context.pending.baud_index = static_cast<std::uint16_t>(index);
  windows.window_close();
}

}  // namespace

int system_config_menu(Context& context) {
  TextWindows& windows = context.windows;
  windows.window_options(0x80);
  windows.window_open(14, 55, 9, 22, context.attr(2), context.attr(8), 2, 0);
  windows.window_title(4, 0, context.attr(8), " SYSTEM CONFIG ");
  windows.window_title(5, 0, context.attr(8), " ESC To Abort ");
  windows.cursor_visible(false);
  context.pending = context.config;
  for (;;) {
    // Redrawing items 0 to 5 plain wipes the marks of earlier choices; EXIT is drawn by
    // config_pick, which starts on it.
    for (int i = 0; i < kBaudItemIndex + 1; ++i) {
      windows.put_text(15 + i, 56, context.attr(2), kConfigItems[static_cast<std::size_t>(i)]);
    }
    const int pick = config_pick(context, 14, 55, kConfigItems);
    switch (pick) {
      case 0:
      case 1:
        context.pending.comm_port = static_cast<std::uint16_t>(pick);
        break;
      case 2:
      case 3:
        context.pending.display_mode = static_cast<std::uint16_t>(pick - 2);
        break;
      case 4:
        // Only the file is written; Esc afterwards resets pending but leaves the file as saved.
        save_config(context);
        break;
      case kConfigExit:
        windows.window_close();
        return kConfigExit;
      case kConfigEscape:
        context.pending = context.config;
        windows.window_close();
        return kConfigEscape;
      default:
        break;  // 5: the sub-menu has run already
    }
  }
}

int config_pick(Context& context, int top, int left, std::span<const std::string_view> items) {
  const int count = static_cast<int>(items.size());
  int current = count - 1;
  for (;;) {
    // The current item is drawn last, so its blinking shows even on the chosen port or mode. After
    // the key it goes back to plain, and the next pass marks the choices again.
    draw_item(context, top, left, items, context.pending.comm_port, context.attr(5));
    draw_item(context, top, left, items, context.pending.display_mode + 2, context.attr(5));
    draw_item(context, top, left, items, current, context.attr(5) | kBlinkBit);
    const std::uint16_t key = context.windows.key_read();
    draw_item(context, top, left, items, current, context.attr(2));
    const std::uint8_t ch = char_of(key);
    if (ch == kEnterChar && current != kBaudItemIndex) return current;
    if ((ch == kEnterChar && current == kBaudItemIndex) || ch == '6') {
      run_baud_menu(context);
      return kBaudItemIndex;
    }
    if (ch == kEscChar) return kConfigEscape;
    if (ch == ' ') {
      current = wrap(current + 1, count);
      continue;
    }
    if (ch >= '1' && ch <= '7') return ch - '1';
    if (scan_of(key) == kUpScan) current = wrap(current - 1, count);
    if (scan_of(key) == kDownScan) current = wrap(current + 1, count);
  }
}

int baud_pick(Context& context, int top, int left, std::span<const std::string_view> items) {
  const int count = static_cast<int>(items.size());
  // wrap turns a rate index of 4 or more into 0, so the loop starts on an item that exists.
  int current = wrap(context.config.baud_index, count);
  for (;;) {
    draw_item(context, top, left, items, current, context.attr(5) | kBlinkBit);
    const std::uint16_t key = context.windows.key_read();
    draw_item(context, top, left, items, current, context.attr(2));
    const std::uint8_t ch = char_of(key);
    if (ch != 0) {
      if (ch >= '1' && ch < '1' + count) return ch - '1';
      if (ch == kEnterChar) return current;
      if (ch == kEscChar) return context.config.baud_index;
      if (ch == ' ') current = wrap(current + 1, count);
    } else if (scan_of(key) == kUpScan) {
      current = wrap(current - 1, count);
    } else if (scan_of(key) == kDownScan) {
      current = wrap(current + 1, count);
    }
  }
}

bool save_config(Context& context) {
  return save_file(context, kSystemConfigFileName, encode_system_config(context.pending));
}

void apply_system_config(Context& context) {
  if (context.pending == context.config) return;
  if (context.pending.display_mode != context.config.display_mode) {
    context.config.display_mode = context.pending.display_mode;
    // attr looks colours up in the palette at each call, so the palette is set before the screen
    // is drawn again.
    context.windows.window_close();
    set_palette(context.palette, context.config.display_mode);
    context.main->draw(true);
  }
  if (context.pending.comm_port != context.config.comm_port ||
      context.pending.baud_index != context.config.baud_index) {
    // The old port is closed before config changes; port_open is then given the new values, and
    // the status line is drawn after them.
    context.port.close();
    context.config.comm_port = context.pending.comm_port;
    context.config.baud_index = context.pending.baud_index;
    port_open(context.port, context.config.comm_port, baud_rate_of(context.config.baud_index));
    status_line_draw(context);
  }
  context.main->clear_fields();
  context.main->show_fields();
}

}  // namespace qx::datadisp
