// One of the monitor's six screens, as the main loop and the key dispatch see it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qx::datadisp {

inline constexpr int kScreenCount = 6;

// The window title and the key bar of screen 0..5.
std::string_view screen_title(int index);
std::string_view screen_key_bar(int index);

class Screen {
 public:
  virtual ~Screen() = default;
  // Opens the screen's full-screen window and draws it whole. The previous screen's window has
  // been closed already (one close per screen change, by select_screen).
  virtual void build() = 0;
  // On each redraw trigger while the screen is shown (after the data log record).
  virtual void refresh() {}
  // Every frame received while the screen is shown and the program runs, before it is
  // decoded (the raw view of screen 2).
  virtual void frame_received(std::span<const std::uint8_t> frame) { (void)frame; }
  // True on the screens that show the message traffic indicators (3, 4 and 5).
  virtual bool shows_traffic() const { return false; }
  // The screen's own keys (F2 on screens 1 and 3-5, F3, F4, F8) once the program's refusal
  // rules (paused, logs) have let them through. Keys the screen has no use for do nothing.
  virtual void key(std::uint16_t code) { (void)code; }
};

}  // namespace qx::datadisp
