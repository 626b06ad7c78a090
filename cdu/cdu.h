// The cdu program: a numbered menu on the top of the screen, one dialog per item, and every
// frame received while the operator types shown as hex lines (and logged on request).
// A step is one menu choice with its dialog, so tests drive the program choice by choice.
#pragma once

#include "clock.h"
#include "console.h"
#include "dialogs.h"
#include "input.h"
#include "receive_log.h"
#include "screen.h"
#include "serial_port.h"

namespace qx::cdu {

// The line to the receiver: COM1 at 9600 baud, 8N1, 1024-byte buffers each way.
SerialSettings cdu_serial_settings();

class Cdu {
 public:
  Cdu(Console& console, SerialPort& port, const Clock& clock);

  // Draws the screen and opens the port (a port that fails to open shows at the first send).
  void start();
  // Asks for one menu choice and runs its action; false once the program has ended (item 1).
  bool step();
  // Flushes and closes the log file, if one is open (every way out of the program).
  void close_log() { receive_.stop(); }

  bool logging() const { return receive_.logging(); }
  int utc_offset() const { return dialogs_.utc_offset(); }

 private:
  void log_dialog();
  void exit_program();

  SerialPort& port_;
  CduScreen screen_;
  ReceiveLog receive_;
  Input input_;
  Dialogs dialogs_;
};

enum class Ending { kExit, kSendFailed, kSignal };

struct RunResult {
  Ending ending = Ending::kExit;
  int signal = 0;  // with kSignal
};

// Runs the program to its end and closes the log file however it ended. The caller restores
// the terminal and then reports: kSendFailed -> the send failure text, status 1;
// kSignal -> status 128 + signal.
RunResult run(Cdu& cdu);

}  // namespace qx::cdu
