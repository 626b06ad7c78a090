// textwin_demo: a window with a double frame, a title and coloured text on the real terminal,
// and the code of every key pressed, for trying the console by hand and for its end-to-end
// test. Keys: q ends (status 0); x ends too but leaves the last screen on the terminal with
// the cursor on row 25, column 1 (as cdu ends); w opens windows until the layer's limit ends
// the program with its fatal box (status 1); a signal ends it with status 128 + the signal
// number (and a line on stderr saying so). c and k compute for up to 20 seconds without reading keys, k looking
// for signals as it goes, c not (then only a second Ctrl-C ends it).
#include <chrono>
#include <cstdio>
#include <iostream>

#include "signals.h"
#include "terminal_console.h"
#include "text_windows.h"

namespace {

void draw(qx::TextWindows& windows) {
  windows.fill_area(1, 1, 25, 80, 0x07, ' ');
  windows.window_open(0, 0, 11, 50, 0x1F, 0x1E, 2, 0);
  windows.window_title(4, 11, qx::kKeepAttr, " TEXTWIN DEMO ");
  windows.window_title(5, 9, 0x70, " q/Quit ");
  windows.put_text_centered(9, 16, 65, 0x4F, " Colours \xDB\xB2\xB1\xB0 25\xF8 ");
  windows.put_text(10, 18, 0x1E, windows.monochrome() ? "display: monochrome" : "display: colour");
  windows.put_text(12, 18, 0x1F, "Last key: ----");
  windows.cursor_visible(false);
}

void show_key(qx::TextWindows& windows, std::uint16_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", code);
  windows.put_text(12, 28, 0x1F, text);
}

void compute(qx::TextWindows& windows, bool check_signals) {
  windows.put_text(14, 18, 0x1F, "computing");
  windows.console().refresh();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (check_signals) qx::check_signal();
  }
  windows.put_text(14, 18, 0x1F, "         ");
}

int run(qx::TerminalConsole& console) {
  qx::TextWindows windows(console);
  draw(windows);
  for (;;) {
    const std::uint16_t code = windows.key_read();
    show_key(windows, code);
    if (code == 0x1071) return 0;  // q
    if (code == 0x2D78) {          // x
      windows.goto_cell(25, 1);
      windows.set_cursor();
      windows.cursor_visible(true);
      console.keep_screen_on_exit(true);
      return 0;
    }
    if (code == 0x2E63 || code == 0x256B) compute(windows, code == 0x256B);  // c, k
    if (code == 0x1177) {          // w: one window too many
      for (int i = 0; i <= qx::TextWindows::kMaxWindows; ++i) {
        windows.window_open(2 + i, 2 + 2 * i, 5, 20, 0x70, 0x70, 1, 0);
      }
    }
  }
}

}  // namespace

int main() {
  try {
    qx::TerminalConsole console;
    try {
      return run(console);
    } catch (const qx::FatalError& e) {
      console.restore();
      std::cerr << e.report();
      return 1;
    } catch (const qx::SignalExit& e) {
      console.restore();
      std::cerr << "textwin_demo: ended by signal " << e.signal << '\n';
      return 128 + e.signal;
    }
  } catch (const std::exception& e) {
    std::cerr << "textwin_demo: " << e.what() << '\n';
    return 2;
  }
}
