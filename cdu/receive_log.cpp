/*
 * Passes each hex line to the receive area first and then, while a log is open, to the file.
 */
#include "receive_log.h"

#include "hex_lines.h"
#include "messages.h"

namespace qx::cdu {

bool ReceiveLog::start(const std::string& name) {
  if (!file_.open(name)) return false;
  screen_.show_log_indicator(name);
  return true;
}

void ReceiveLog::stop() {
  if (!file_.is_open()) return;
  const bool closed = file_.close();
  screen_.clear_log_indicator();
  if (!closed) screen_.show_error(kLogWriteFailed);
}

void ReceiveLog::on_frame(std::span<const std::uint8_t> frame) {
  for (const std::string& line : hex_lines(frame)) {
    screen_.show_received(line);
    if (file_.is_open() && !file_.write(line)) {
      // Once the file is closed, is_open is false, so the frame's remaining lines are still shown
      // but no longer written.
      file_.close();
      screen_.clear_log_indicator();
      screen_.show_error(kLogWriteFailed);
    }
  }
}

void ReceiveLog::on_report(const std::string& message) { screen_.show_error(message); }

}  // namespace qx::cdu
