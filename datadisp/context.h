// What every screen, menu and dialog of the monitor reaches: the window layer, the serial line
// and its frame reader, the clock and the working folder, the receiver state, the program's own
// settings and the parts the program object plugs in. Owned by the program object; there is one
// per run and nothing of it is global.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "almanac_pages.h"
#include "clock.h"
#include "commands.h"
#include "file_io.h"
#include "frame_reader.h"
#include "log_config.h"
#include "message_decoder.h"
#include "palette.h"
#include "receiver_state.h"
#include "schedule.h"
#include "serial_port.h"
#include "setup_values.h"
#include "system_config.h"
#include "text_windows.h"

namespace qx::datadisp {

class Logs;
class MainScreen;

struct Context {
  Context(TextWindows& windows_, SerialPort& port_, FrameReader& reader_, const Clock& clock_,
          std::filesystem::path dir_)
      : windows(windows_), port(port_), reader(reader_), clock(clock_), dir(std::move(dir_)),
        almanac(dir) {}

  TextWindows& windows;
  SerialPort& port;
  FrameReader& reader;
  const Clock& clock;
  std::filesystem::path dir;  // the working folder: every file the program reads or writes
  // The system calls behind the saved files and the logs (tests watch them).
  file_io::FileCalls* file_calls = &file_io::system_file_calls();

  // Every notice shown on row 25, each once in the order first shown, for stderr at exit.
  std::vector<std::string> notices;

  Palette palette;
  SystemConfig config;   // current: what the screen and the port use
  SystemConfig pending;  // what the configuration menu edits
  int screen_index = 0;
  bool paused = false;
  // No good frame for longer than the line's quiet limit (see line_quiet_limit_ms): the status
  // line's port text is drawn so the last values are not taken for live ones.
  bool line_quiet = false;

  ReceiverState state;
  SetupValues setup;
  LogConfig log_config;
  AlmanacPages almanac;
  Schedule schedule;

  // Plugged in by the program object; never null once it is constructed.
  MainScreen* main = nullptr;
  Logs* logs = nullptr;
  TrafficIndicator* traffic = nullptr;

  std::filesystem::path file(const char* name) const { return dir / name; }
  int attr(int entry) const { return palette[entry]; }
};

// ENOSPC, EIO, EDQUOT, EROFS, EFBIG: a device that failed under a write, flush or close.
bool is_critical_device_error(std::error_code cause);

// The one place a failed file operation is reported: a critical cause turns every ON log to
// ERROR and redraws the status line; any other cause fails only its own operation.
void file_operation_failed(Context& context, std::error_code cause);

// A message on row 25 in place of the key bar (or the pause bar) until the next key, which then
// acts as usual; the bar comes back before it does. The line is also kept for stderr at exit.
void show_notice(Context& context, std::string text);

// A file of the working folder could not be saved: the failure goes through
// file_operation_failed, and unless that turned a log that was ON to ERROR (the status line
// then says it), "Cannot save NAME: cause" is shown as a notice.
void save_failed(Context& context, std::string_view name, std::error_code cause);

// Saves a file of the working folder under a temporary name renamed into place; a failure goes
// through save_failed. False when the file was not saved.
bool save_file(Context& context, const char* name, std::span<const std::uint8_t> bytes);

// Sends a command, shows it on the traffic indicator as sent and resets the port when the
// driver reports an error afterwards.
void send_and_check(Context& context, CommandFrame& frame);

}  // namespace qx::datadisp
