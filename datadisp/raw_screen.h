// Screen 2, RAW SERIAL DATA: every frame received, byte by byte in hexadecimal, on a view of
// 22 lines (rows 3..24) that is overwritten from the top once full, never scrolled. Each frame
// starts on a fresh line and the line after the newest output is kept blank to mark the wrap.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace qx::datadisp {

struct Context;
class Screen;

inline constexpr int kRawViewLines = 22;
inline constexpr int kRawBytesPerLine = 26;

// The view itself: the line index (0..21) the next frame starts on and the drawing.
class RawView {
 public:
  explicit RawView(Context& context) : context_(context) {}
  // raw_view_show_frame: the whole frame, "%02x " per byte, 26 bytes a line.
  void show_frame(std::span<const std::uint8_t> frame);
  // raw_view_clear: the whole view blanked (colours kept), the next frame on line 0.
  void clear();
  void restart() { line_ = 0; }
  int line() const { return line_; }

 private:
  void clear_line(int line);
  void next_line();

  Context& context_;
  int line_ = 0;
};

std::unique_ptr<Screen> make_raw_screen(Context& context);

}  // namespace qx::datadisp
