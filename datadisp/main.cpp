// datadisp: the terminal, the serial port ($QX770_COM1 / $QX770_COM2), the clock and the
// current folder around the program object, and how a run ends: F10 -> status 0; a fatal error
// of the window layer -> its box's lines on stderr, status 1; SIGINT/SIGTERM/SIGHUP -> status
// 128 + the signal. Every way out flushes and closes the logs and closes the port before the
// terminal is restored; what goes to stderr is written after that.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "cli.h"
#include "clock.h"
#include "datadisp.h"
#include "posix_serial_port.h"
#include "terminal_console.h"

int main(int argc, char** argv) {
  if (const auto answered = qx::datadisp::answer_command_line(argc, argv)) return *answered;
  qx::datadisp::RunResult result;
  try {
    qx::TerminalConsole console;
    qx::PosixSerialPort port;
    qx::SystemClock clock;
    {
      qx::datadisp::Datadisp program(console, port, clock, std::filesystem::current_path());
      result = program.run();
    }
    console.restore();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "datadisp: %s\n", error.what());
    return 1;
  }
  const std::string report = result.report();
  if (!report.empty()) std::fputs(report.c_str(), stderr);
  return result.status();
}
