// The command dialogs of the menu: each asks its questions on the prompt line, repeating a
// question until its answer is in range, then builds and sends one command. A command the port
// does not take whole ends the program (SendFailed). The UTC offset asked by the time dialog
// is kept for the rest of the run.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "answers.h"
#include "clock.h"
#include "commands.h"
#include "input.h"
#include "screen.h"
#include "serial_port.h"

namespace qx::cdu {

struct SendFailed : std::runtime_error {
  SendFailed() : std::runtime_error("command not sent") {}
};

struct IntegerQuestion {
  const char* prompt;
  std::int64_t lo, hi;
  const char* message;
};

struct RealQuestion {
  const char* prompt;
  double lo, hi;
  const char* message;
};

class Dialogs {
 public:
  // The UTC offset before the time dialog has asked for it.
  static constexpr int kOffsetNotAsked = -100;

  Dialogs(Input& input, CduScreen& screen, SerialPort& port, const Clock& clock)
      : input_(input), screen_(screen), port_(port), clock_(clock) {}

  void position();         // item 2
  void time();             // item 3
  void message_request();  // item 4
  void setup();            // item 5
  void altitude();         // item 6
  void restart();          // item 7
  void port2_baud();       // item 9

  int utc_offset() const { return utc_offset_; }

 private:
  std::int64_t ask(const IntegerQuestion& question);
  double ask(const RealQuestion& question);
  void send(CommandFrame frame);
  void position_utm();
  UtcTime current_utc();
  UtcTime typed_time(int hour);

  Input& input_;
  CduScreen& screen_;
  SerialPort& port_;
  const Clock& clock_;
  std::int16_t utc_offset_ = kOffsetNotAsked;
};

}  // namespace qx::cdu
