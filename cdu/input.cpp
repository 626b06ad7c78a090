#include "input.h"

#include <string_view>

#include "answers.h"

namespace qx::cdu {
namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kEnter = 0x0D;

bool is_letter_or_digit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// File names also take the path and drive characters ('/' as well as '\\' on this system).
bool is_filename_char(std::uint8_t c) {
  return is_letter_or_digit(c) ||
         std::string_view("\\/._-$:").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_number_char(std::uint8_t c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

Input::Input(Console& console, SerialPort& port, CduScreen& screen, ConsoleFrameSink& frames)
    : console_(console), port_(port), screen_(screen), reader_(frames) {}

bool Input::drain_port() {
  while (!port_.rx_empty()) {
    const int byte = port_.read_byte();
    if (byte < 0 || byte > 255) return false;  // an error or no byte: ends this pass
    reader_.feed(static_cast<std::uint8_t>(byte));
  }
  return true;
}

std::uint8_t Input::wait_key() {
  for (;;) {
    bool have_key = false;
    std::uint8_t c = 0;
    if (console_.key_ready() != 0) {
      c = static_cast<std::uint8_t>(console_.key_read() & 0xFF);
      if (c >= 0x20) screen_.echo(static_cast<char>(c));
      have_key = true;
    }
    const bool ran_dry = drain_port();
    // A line that is down (lost, or never opened) is reopened here, between keys, with the
    // settings it was opened with. The port layer paces attempts on a missing device to one a
    // second, so a line that stays away is not hammered; once the device is back at its path
    // the frames show again.
    if (!ran_dry && port_.last_error() != 0) port_.open(port_.settings());
    if (have_key) return c;
    // Nothing to do: sleep until a key or a byte may be there. A line that was down this pass
    // is not waited on (a hung-up descriptor would wake the wait at once, every pass).
    console_.wait_for_input(ran_dry ? port_.poll_fd() : -1, kIdleWaitMs);
  }
}

double Input::read_number() {
  std::string text;
  for (;;) {
    const std::uint8_t c = wait_key();
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        screen_.erase_back();
      }
    } else if (c < 0x20) {
      screen_.bell();
    } else if (is_number_char(c) && text.size() < kNumberLength) {
      text += static_cast<char>(c);
    } else {
      screen_.bell();
      screen_.erase_back();
    }
  }
  return number_from_text(text);
}

std::string Input::read_text(std::size_t count, bool filename) {
  std::string text;
  while (text.size() < count) {
    const std::uint8_t c = wait_key();
    if (c == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        screen_.erase_back();
      }
    } else if (c < 0x20) {
      break;
    } else if (filename ? is_filename_char(c) : is_letter_or_digit(c)) {
      text += static_cast<char>(c);
    } else {
      screen_.bell();
      screen_.erase_back();
    }
  }
  return text;
}

std::string Input::read_word(std::size_t count) { return read_text(count, false); }

std::string Input::read_filename() { return read_text(kFilenameLength, true); }

}  // namespace qx::cdu
