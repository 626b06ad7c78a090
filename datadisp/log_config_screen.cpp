/*
 * Shows the log configuration flags as two columns of labels and values and lets the operator
 * change them in place. The flags live in the shared context; the screen holds only their texts,
 * so a change of flags becomes visible once format_values() and then draw_values() have run.
 * Outside the editor, key() handles one key and returns, while edit() runs its own blocking key
 * loop and keeps control until Esc.
 */
#include "log_config_screen.h"

#include <array>
#include <cstdio>
#include <string>

#include "context.h"
#include "log_config.h"
#include "screen.h"
#include "screen_window.h"

namespace qx::datadisp {

namespace {

constexpr int kFirstRow = 4;
constexpr int kColumnItems = 18;  // items 0..17 on the left, 18..35 on the right
constexpr int kLeftLabelCol = 5, kRightLabelCol = 40;
constexpr int kLeftValueCol = 22, kRightValueCol = 61;

// Position i labels log_config.item[i], so the order must follow the flags. A missing entry would
// still compile and leave an empty label at the end.
constexpr std::array<std::string_view, kLogConfigItems> kLabels{
    "LAT/LON",         "ECEF",           "UTM",           "FIX SATS",
    "SATS ABOVE MASK", "SATS TRACKED",   "SATS ON CHANNEL", "SATS SIG",
    "SATS AZIMUTH",    "SATS ELEVATION", "SATS ACCURACY", "SATS STATUS",
    "PDOP",            "HDOP",           "VDOP",          "SPEED",
    "HEADING",         "NED",            "FIX TIME",      "UTC TIME",
    "2D/3D FIX",       "RX MODE",        "> 5 SEC FLAG",  "> 20 SEC FLAG",
    "RTCM IN",         "RTCM FIX",       "RX MASK ANGLE", "MINIMUM SIGNAL",
    "DR",              "3D->2D PDOP CUTOFF", "T81 (Raw Message)", "T82 (Raw Message)",
    "T83 (Raw Message)", "T84 (Raw Message)", "T85 (Raw Message)", "T86 (Raw Message)",
};

// Item 20, for example, lands on row 4 + 20 % 18 = 6 in the right column, with its value at column
// 61.
int item_row(int item) { return kFirstRow + item % kColumnItems; }
bool left_column(int item) { return item < kColumnItems; }
int value_col(int item) { return left_column(item) ? kLeftValueCol : kRightValueCol; }
int label_col(int item) { return left_column(item) ? kLeftLabelCol : kRightLabelCol; }

class LogConfigScreen final : public Screen {
 public:
  explicit LogConfigScreen(Context& context) : context_(context) {}

  // log_config_screen_draw.
  void build() override {
    TextWindows& w = context_.windows;
    open_screen_window(context_, 5);
    char help[80];
    std::snprintf(help, sizeof help,
                  "CHANGE FIELDS = %c%c%c%c   TOGGLES = PgUp/PgDn   ESC = End Edit", 0x18, 0x19,
                  0x1A, 0x1B);
    w.put_text_centered(23, 1, 80, context_.attr(3), help);
    for (int i = 0; i < kLogConfigItems; ++i) {
      w.put_text(item_row(i), label_col(i), context_.attr(3), kLabels[static_cast<std::size_t>(i)]);
    }
    format_values();
    draw_values();
  }

  void refresh() override {
    format_values();
    draw_values();
  }

  bool shows_traffic() const override { return true; }

  void key(std::uint16_t code) override {
    switch (code) {
      case key::kF2:
        edit();
        break;
      case key::kF3:
        log_config_save(context_);
        break;
      case key::kF4:
        log_config_load(context_);
        format_values();
        draw_values();
        break;
      default:  // F8 (Advance on the key bar) does nothing here
        break;
    }
  }

 private:
  // log_config_values_format.
  void format_values() {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      texts_[i] = log_config_value_text(context_.log_config.item[i]);
    }
  }

  // log_config_values_draw.
  void draw_values() {
    for (int i = 0; i < kLogConfigItems; ++i) {
      context_.windows.put_text(item_row(i), value_col(i), context_.attr(3),
                                texts_[static_cast<std::size_t>(i)]);
    }
  }

  // log_config_edit: one key at a time until Esc. Typed characters are swallowed (the item's
  // one-character entry would only echo and blank them).
  void edit() {
    TextWindows& w = context_.windows;
    int item = 0;
    for (;;) {
      // Redrawing at the top of each pass shows the toggle made by the previous key before the
      // next one is awaited.
      format_values();
      draw_values();
      w.goto_cell(item_row(item), value_col(item));
      w.set_cursor();
      w.cursor_visible(true);
      const std::uint16_t code = w.key_read();
      if ((code & 0xFF) == 0x1B) {
        w.cursor_visible(false);
        return;
      }
      // A non-zero low byte is a character; the paging and arrow keys handled below arrive with a
      // zero low byte.
      if ((code & 0xFF) != 0) continue;  // Enter, Tab, typed characters: no change
      if (code == key::kPgUp || code == key::kPgDn) {
        // This refers to the shared flag itself, so a toggle takes effect at once and Esc does not
        // undo it. Any non-zero word goes to 0 first, then to 1.
        std::uint16_t& flag = context_.log_config.item[static_cast<std::size_t>(item)];
        flag = flag != 0 ? 0 : 1;
      } else {
        item = log_config_next_item(item, code);
      }
    }
  }

  Context& context_;
  // Views are enough here because log_config_value_text() returns string literals, which outlive
  // the screen.
  std::array<std::string_view, kLogConfigItems> texts_{};
};

}  // namespace

// Down from 17 gives 18, the top of the right column. Left and Right both swap columns, so either
// takes 20 to 2; this relies on both columns having kColumnItems entries.
int log_config_next_item(int item, std::uint16_t key) {
  switch (key) {
    case key::kUp:
      return item == 0 ? kLogConfigItems - 1 : item - 1;
    case key::kDown:
      return item == kLogConfigItems - 1 ? 0 : item + 1;
    case key::kLeft:
    case key::kRight:
      return left_column(item) ? item + kColumnItems : item - kColumnItems;
    default:
      return item;
  }
}

// Both texts are three characters wide, so drawing ON over OFF leaves no stray F.
std::string_view log_config_value_text(std::uint16_t flag) { return flag != 0 ? "ON " : "OFF"; }

std::unique_ptr<Screen> make_log_config_screen(Context& context) {
  return std::make_unique<LogConfigScreen>(context);
}

}  // namespace qx::datadisp
