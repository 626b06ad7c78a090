// The two logs as the rest of the program sees them: their states for the status line and the
// key refusals, the hooks of the main loop, the F8 rename, the critical-error rule and closing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::datadisp {

enum class LogState : std::uint8_t { off = 0, on = 1, error = 2 };
enum class LogKind : std::uint8_t { data = 0, raw = 1 };

// " LOG OFF ", " LOG ON ", " LOG ERROR ".
inline std::string_view log_state_text(LogState state) {
  switch (state) {
    case LogState::on:
      return " LOG ON ";
    case LogState::error:
      return " LOG ERROR ";
    case LogState::off:
      break;
  }
  return " LOG OFF ";
}

class Logs {
 public:
  virtual ~Logs() = default;
  virtual LogState state(LogKind kind) const = 0;
  bool any_on() const { return state(LogKind::data) == LogState::on || state(LogKind::raw) == LogState::on; }
  bool any_on_or_error() const {
    return state(LogKind::data) != LogState::off || state(LogKind::raw) != LogState::off;
  }
  // F5 (data) and F6 (raw) on screens 0 and 2.
  virtual void toggle(LogKind kind) = 0;
  // Every frame from the reader while the raw log is ON, before it is shown or decoded.
  virtual void write_frame(std::span<const std::uint8_t> frame) = 0;
  // On each redraw trigger while the data log is ON, before the screen is refreshed.
  virtual void write_record() = 0;
  // F8 on the setup screen advanced the names: a log that is ON is closed and opened again
  // under its new name (through the overwrite question).
  virtual void names_changed() = 0;
  // The critical-error rule: every log that is ON becomes ERROR (the caller redraws the
  // status line).
  virtual void device_error() = 0;
  // Flushes and closes both logs (every way out of the program). Returns a line for each
  // failure, for stderr once the terminal is restored.
  virtual std::vector<std::string> close_all() = 0;
};

}  // namespace qx::datadisp
