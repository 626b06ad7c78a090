// What becomes of a received frame: its hex lines in the receive area and, while logging, in the
// log file; and the reader's reports on the error line. A log write that fails (a full disk)
// stops logging at once, brings the separator back and says so on the error line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console_frame_reader.h"
#include "log_file.h"
#include "screen.h"

namespace qx::cdu {

class ReceiveLog final : public ConsoleFrameSink {
 public:
  explicit ReceiveLog(CduScreen& screen, LogFile::Opener opener = nullptr)
      : screen_(screen), file_(opener) {}

  // Opens (truncates) the log file and shows the indicator; false when it cannot be opened.
  bool start(const std::string& name);
  // Closes the log file (flushing it) and restores the separator; a failed flush is reported.
  void stop();
  bool logging() const { return file_.is_open(); }

  void on_frame(std::span<const std::uint8_t> frame) override;
  void on_report(const std::string& message) override;

 private:
  CduScreen& screen_;
  LogFile file_;
};

}  // namespace qx::cdu
