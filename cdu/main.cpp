// cdu: the terminal, COM1 ($QX770_COM1) and the clock around the program object, and how the
// run ends: item 1 -> the screen kept, status 0; a command the port would not take -> the
// terminal restored, the log closed, the failure text on standard output, status 1;
// SIGINT/SIGTERM/SIGHUP -> the same restoring and closing, status 128 + the signal number.
#include <cstdio>
#include <exception>

#include "cdu.h"
#include "cli.h"
#include "clock.h"
#include "messages.h"
#include "posix_serial_port.h"
#include "terminal_console.h"

int main(int argc, char** argv) {
  if (const auto answered = qx::cdu::answer_command_line(argc, argv)) return *answered;
  qx::cdu::RunResult result;
  try {
    // Destroyed in reverse order: the program (its log closed), the port, then the terminal.
    qx::TerminalConsole console;
    qx::PosixSerialPort port;
    qx::SystemClock clock;
    qx::cdu::Cdu program(console, port, clock);
    result = qx::cdu::run(program);
    // Item 1 leaves the screen as it stands, the cursor on row 25; the other endings are
    // followed by a message or come from outside, on the terminal as the shell left it.
    if (result.ending == qx::cdu::Ending::kExit) console.keep_screen_on_exit(true);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cdu: %s\n", error.what());
    return 1;
  }
  switch (result.ending) {
    case qx::cdu::Ending::kSendFailed:
      std::printf("%s\a\n", qx::cdu::kSendFailed);
      std::fflush(stdout);
      return 1;
    case qx::cdu::Ending::kSignal:
      return 128 + result.signal;
    case qx::cdu::Ending::kExit:
      break;
  }
  return 0;
}
