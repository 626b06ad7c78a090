// The main data screen (screen 0): 63 labels, 116 value fields formatted from ReceiverState,
// and the status line (row 2) that the raw serial data screen shares. The field texts stay
// stored between refreshes; the data log reads some of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "receiver_state.h"

namespace qx::datadisp {

struct Context;
class Screen;

class MainScreen {
 public:
  explicit MainScreen(Context& context);
  ~MainScreen();
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;

  // main_screen_draw: opens the window, title, key bar, labels, status line; blanks every
  // field first when `blank_first`, then draws them all.
  void draw(bool blank_first);
  // main_screen_update: reformats the fields from the receiver state; draws nothing.
  void update();
  // main_screen_show_fields: draws the 116 fields in table order.
  void show_fields();
  // main_screen_clear_fields: every field back to its blank text.
  void clear_fields();

  // Texts the data log reads (whatever they last showed, blanks before the first refresh).
  const std::string& fix_time() const;
  const std::string& utc_time() const;
  const std::string& fix() const;
  const std::string& mode() const;
  const std::string& older_5s() const;
  const std::string& older_20s() const;
  const std::string& rtcm_in() const;
  const std::string& rtcm_fix() const;
  const std::string& dr() const;
  const std::string& stat(int channel) const;  // channel 0..9
  const std::string& units() const;
  // Any field by its position in the value field table (0..115), for tests.
  const std::string& field(int index) const;

 private:
  struct Fields;
  Context& context_;
  Fields* fields_;
};

// status_line_draw: row 2 with the two log states, the port and the baud rate, over palette
// entry 1 on screen 0, entry 4 on screen 2 and entry 1 on the other screens (whose own row 2 is
// restored when they are built again).
// The port text is drawn blinking in light red (monochrome: its usual attribute, blinking) while
// context.line_quiet is set.
void status_line_draw(Context& context);

// How long the line may go without a good frame before the port text says so: 3 s, or twice the
// longest non-zero output interval of the setup record in use when that is longer (a receiver
// set to report every 10 s is not quiet after 3).
std::int64_t line_quiet_limit_ms(const ReceiverState& state);

}  // namespace qx::datadisp

namespace qx::datadisp {

// Screen 0 as the program selects it: built with draw(true); on each redraw trigger update,
// show_fields and capture_clock; F3 empties the port's receive buffer and blanks the fields.
std::unique_ptr<Screen> make_main_data_screen(Context& context);

}  // namespace qx::datadisp
