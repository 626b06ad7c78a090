/*
 * Turns received frames into hexadecimal text at a line index that wraps round the view. The
 * screen object forwards each frame and F3 to its RawView, which keeps that index between frames.
 * Building the screen opens the window before the status line is drawn into it, then puts the
 * index back to 0.
 */
#include "raw_screen.h"

#include <cstdio>

#include "context.h"
#include "main_screen.h"
#include "screen.h"
#include "screen_window.h"

namespace qx::datadisp {

namespace {

constexpr int kFirstRow = 3;  // view line i is row i + 3
constexpr int kFirstCol = 2;
constexpr int kViewCols = 78;  // columns 2..79

class RawScreen final : public Screen {
 public:
  explicit RawScreen(Context& context) : context_(context), view_(context) {}

  // raw_screen_draw.
  void build() override {
    open_screen_window(context_, 2);
    status_line_draw(context_);
    view_.restart();
  }

  void frame_received(std::span<const std::uint8_t> frame) override { view_.show_frame(frame); }

  void key(std::uint16_t code) override {
    if (code == key::kF3) view_.clear();
  }

 private:
  Context& context_;
  RawView view_;
};

}  // namespace

void RawView::clear_line(int line) {
  context_.windows.fill_area(line + kFirstRow, kFirstCol, 1, kViewCols, context_.attr(4), ' ');
}

void RawView::next_line() {
  line_ = (line_ + 1) % kRawViewLines;
}

void RawView::show_frame(std::span<const std::uint8_t> frame) {
  clear_line(line_);
  int col = 0;
  for (const std::uint8_t byte : frame) {
    // A byte takes 3 columns, so col reaches 78 after 26 bytes. Testing before the write means a
    // frame of exactly 26 bytes opens no second line.
    if (col >= kViewCols) {
      col = 0;
      clear_line((line_ + 1) % kRawViewLines);
      next_line();
    }
    // Two hex digits, a blank and the terminator fill it exactly.
    char text[4];
    std::snprintf(text, sizeof text, "%02x ", byte);
    context_.windows.put_text(line_ + kFirstRow, col + kFirstCol, context_.attr(4), text);
    col += 3;
  }
  // An empty frame gets here too and uses up one blank line.
  clear_line((line_ + 1) % kRawViewLines);
  next_line();
}

void RawView::clear() {
  line_ = 0;
  context_.windows.fill_area(kFirstRow, kFirstCol, kRawViewLines, kViewCols, kKeepAttr, ' ');
}

std::unique_ptr<Screen> make_raw_screen(Context& context) {
  return std::make_unique<RawScreen>(context);
}

}  // namespace qx::datadisp
