// The three input routines of the prompt line and the wait for a key behind them. While the
// operator types, wait_key drains the serial port into the frame reader, so received frames are
// shown (and logged) between keystrokes, and reopens a line that is down (the port layer paces
// the attempts). Keys that give no character (function and cursor keys)
// arrive as character 0 and so follow the rules for control characters.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"
#include "console_frame_reader.h"
#include "screen.h"
#include "serial_port.h"

namespace qx::cdu {

class Input {
 public:
  // Longest text of read_number (its buffer holds 79 characters and a zero).
  static constexpr std::size_t kNumberLength = 79;
  static constexpr std::size_t kFilenameLength = 80;
  // How long wait_key sleeps when neither a key nor a byte is waiting.
  static constexpr int kIdleWaitMs = 150;

  Input(Console& console, SerialPort& port, CduScreen& screen, ConsoleFrameSink& frames);

  // One key's character; echoes it when it is 0x20 or above.
  std::uint8_t wait_key();
  double read_number();
  // Up to `count` letters and digits; ends at once when `count` are stored.
  std::string read_word(std::size_t count);
  // As read_word with a limit of 80 that also takes '\', '/', '.', '_', '-', '$' and ':'.
  std::string read_filename();

 private:
  // Reads until the port reports its buffer empty (or an error); true when it ran dry.
  bool drain_port();
  std::string read_text(std::size_t count, bool filename);

  Console& console_;
  SerialPort& port_;
  CduScreen& screen_;
  ConsoleFrameReader reader_;
};

}  // namespace qx::cdu
