// The monitor program: one object over the console, the serial port, the clock and the working
// folder, holding everything a run needs (no globals). start() is the start-up, step() one pass
// of the loop; run() goes from start-up to the end, however the run ends.
//
// A pass reads at most one frame (not while paused), hands it to the raw log, the raw view or
// the traffic indicators and the decoder in that order, refreshes the shown screen on the redraw
// trigger, reads one key and dispatches it, then applies a pending baud rate once the transmit
// buffer is empty. A pass that found neither a frame nor a key waits (see wait_idle) so an idle
// program uses almost no CPU.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clock.h"
#include "console.h"
#include "context.h"
#include "frame_reader.h"
#include "logs.h"
#include "main_screen.h"
#include "message_decoder.h"
#include "port_io.h"
#include "screen.h"
#include "serial_port.h"
#include "text_windows.h"

namespace qx::datadisp {

// How long an idle pass waits for the port or the keyboard before it goes round again (the
// pending baud rate and a lost line's reopen are looked at once per pass).
inline constexpr int kIdleWaitMs = 100;

// What the key dispatch returns.
enum class KeyResult { go_on, leave };

// How a run ended, for main: the status and what goes to stderr once the terminal is restored.
struct RunResult {
  enum class Ending { exit, fatal, signal };
  Ending ending = Ending::exit;
  int signal = 0;                         // with Ending::signal
  std::string fatal_report;               // with Ending::fatal: the box's three lines
  std::vector<std::string> notices;       // what row 25 said during the run, each once
  std::vector<std::string> log_failures;  // a line for each log that failed to flush or close
  // 0 after F10, 1 after a fatal error of the window layer, 128 + the signal.
  int status() const;
  // The lines for stderr: the notices, the log failures, then the fatal report.
  std::string report() const;
};

class Datadisp {
 public:
  Datadisp(Console& console, SerialPort& port, const Clock& clock, std::filesystem::path dir);
  ~Datadisp();
  Datadisp(const Datadisp&) = delete;
  Datadisp& operator=(const Datadisp&) = delete;

  // Put in other parts (tests stub the log states and watch the loop with them). The program
  // owns them from then on.
  void use_logs(std::unique_ptr<Logs> logs);
  void use_traffic_indicator(std::unique_ptr<TrafficIndicator> traffic);
  void use_screen(int index, std::unique_ptr<Screen> screen);

  // The start-up: configuration, palette, setup and log configuration, main screen, port,
  // almanac pages and schedule, the two setup record requests.
  void start();
  // One pass of the loop; false once the operator has left with F10.
  bool step();
  // start(), passes until F10, then the closing; FatalError and SignalExit end the run too
  // (ScriptEnded of the memory console goes through to the caller).
  RunResult run();
  // Flushes and closes the logs, closes the port and every window still open. Returns the
  // logs' failure lines. Idempotent.
  std::vector<std::string> close();

  // The key dispatch of the loop: `code` is the character of the key, or its scan code when it
  // has none.
  KeyResult dispatch_key(std::uint8_t code);
  // Closes the shown screen's window and builds the screen of screen_index (not while paused).
  void select_screen();

  Context& context() { return context_; }
  const Context& context() const { return context_; }
  TextWindows& windows() { return windows_; }
  FrameReader& reader() { return reader_; }
  Logs& logs() { return *logs_; }
  TrafficIndicator& traffic() { return *traffic_; }
  MainScreen& main_screen() { return main_; }
  Screen& screen(int index) { return *screens_.at(static_cast<std::size_t>(index)); }
  Screen& current_screen() { return screen(context_.screen_index); }

 private:
  // Type 86 frames go to the almanac pages ("1032.alm"); a failed write is a failed file
  // operation.
  class AlmanacStoreLink final : public AlmanacStore {
   public:
    explicit AlmanacStoreLink(Context& context) : context_(context) {}
    void store_almanac(std::span<const std::uint8_t> frame) override;

   private:
    Context& context_;
  };

  void read_system_config();
  void request_setup_record(std::uint8_t sub_type);
  // True when a frame was read.
  bool poll_frame();
  // True when a key was read; false when none was waiting. `skip_baud` is set for a character
  // key that is dropped.
  bool poll_key(bool& leave, bool& skip_baud);
  // Sets context.line_quiet after line_quiet_limit_ms without a good frame (not counting a
  // pause), clears it with the next frame, and redraws the status line when it changes.
  void watch_line(bool got_frame);
  void apply_pending_baud();
  void wait_idle();
  void toggle_pause();
  void controls();
  void system_config();
  bool screen_has_key(std::uint16_t key) const;

  TextWindows windows_;
  FrameReader reader_;
  Context context_;
  MainScreen main_;
  std::unique_ptr<Logs> logs_;
  std::unique_ptr<TrafficIndicator> traffic_;
  AlmanacStoreLink almanac_store_;
  SerialReplyPort reply_;
  DecoderLinks links_;
  std::array<std::unique_ptr<Screen>, kScreenCount> screens_;
  bool closed_ = false;
  std::int64_t last_frame_ms_ = 0;  // the clock's steady time of the last good frame
};

}  // namespace qx::datadisp
