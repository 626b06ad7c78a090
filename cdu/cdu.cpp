/*
 * Drives the program from the menu: run() starts it and repeats step() until item 1 or an
 * exception ends it. Each step reads one number and hands control to a dialog or to the log file
 * handling. A failed send or a signal unwinds as an exception to run(), which records the ending
 * and then closes the log.
 */
#include "cdu.h"

#include <cstdio>

#include "answers.h"
#include "log_file.h"
#include "messages.h"

namespace qx::cdu {

SerialSettings cdu_serial_settings() {
  SerialSettings settings;
  settings.port_number = 0;
  settings.baud = 9600;
  settings.rx_buffer_size = 1024;
  settings.tx_buffer_size = 1024;
  return settings;
}

// The members are built in the order the class declares them, which matters because receive_ takes
// screen_, input_ takes both, and dialogs_ takes input_.
Cdu::Cdu(Console& console, SerialPort& port, const Clock& clock)
    : port_(port),
      screen_(console),
      receive_(screen_),
      input_(console, port, screen_, receive_),
      dialogs_(input_, screen_, port, clock) {}

void Cdu::start() {
  screen_.draw();
  port_.open(cdu_serial_settings());
}

bool Cdu::step() {
  screen_.show_prompt(kChoicePrompt);
  const double value = input_.read_number();
  // Tested before the menu range, which would refuse 37 as an invalid entry.
  if (integer_answer(value, 37, 37)) {
    char text[64];
    std::snprintf(text, sizeof text, "TEN CHANNEL OEM_CDU SOFTWARE VERSION  %1.1f", kVersion);
    screen_.show_error(text);
    return true;
  }
  const auto choice = integer_answer(value, 1, 10);
  if (!choice) {
    screen_.show_error(kInvalidEntry);
    return true;
  }
  // Cleared before the action runs, so that a message the action leaves behind stays on the
  // screen.
  screen_.show_error(kClearError);
  switch (*choice) {
    case 1:
      exit_program();
      return false;
    case 2:
      dialogs_.position();
      break;
    case 3:
      dialogs_.time();
      break;
    case 4:
      dialogs_.message_request();
      break;
    case 5:
      dialogs_.setup();
      break;
    case 6:
      dialogs_.altitude();
      break;
    case 7:
      dialogs_.restart();
      break;
    case 8:
      log_dialog();
      break;
    case 9:
      dialogs_.port2_baud();
      break;
    default:
      break;  // 10 is accepted and does nothing
  }
  return true;
}

void Cdu::log_dialog() {
  // Stopping comes first, so item 8 also ends a running log: an empty name, or a refused
  // overwrite, then leaves logging off.
  receive_.stop();
  screen_.show_prompt(kLogNamePrompt);
  const std::string name = input_.read_filename();
  if (name.empty()) return;
  if (LogFile::exists(name)) {
    screen_.show_prompt(kOverwritePrompt);
    // One letter or digit ends the entry at once; Enter or another control key means no.
    const std::string answer = input_.read_word(1);
    if (answer != "Y" && answer != "y") return;
  }
  if (!receive_.start(name)) screen_.show_error(kLogOpenFailed);
}

void Cdu::exit_program() {
  port_.close();
  receive_.stop();
  screen_.finish();
}

RunResult run(Cdu& cdu) {
  RunResult result;
  try {
    cdu.start();
    while (cdu.step()) {
    }
  } catch (const SendFailed&) {
    result.ending = Ending::kSendFailed;
  } catch (const SignalExit& signal) {
    result.ending = Ending::kSignal;
    result.signal = signal.signal;
  }
  // Placed after the handlers so that a normal exit, a failed send and a signal all reach it.
  cdu.close_log();
  return result;
}

}  // namespace qx::cdu
