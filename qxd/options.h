// qxd's command line: where the receiver is (a port or a device, and the rate) and its outputs
// (at least one: a command line without any is refused). --help and --version are answered
// before anything is opened.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "web_server.h"

namespace qx::qxd {

struct Options {
  int port_number = 0;                // 0 COM1, 1 COM2 (the devices of $QX770_COM1/2)
  std::optional<std::string> device;  // instead of a port
  int baud = 9600;
  std::optional<std::string> nmea;    // NMEA on a pty linked here
  bool to_stdout = false;             // NMEA on standard output
  std::optional<std::string> raw;     // the receiver's bytes on a pty linked here
  std::optional<std::string> log_dir;  // day logs in this folder
  std::optional<ListenAddress> http;  // the web view, listening here
  std::optional<std::string> chrony;  // time samples to chronyd's SOCK refclock socket here
  std::optional<int> calibrate_s;     // measure the offset over this many epochs, then exit
  // The floor of the week-rollover correction (UTC midnight of --week-floor DATE); none: the
  // build date.
  std::optional<std::int64_t> week_floor_ms;

  // True when at least one output is asked for.
  bool has_output() const {
    return nmea || to_stdout || raw || log_dir || http || chrony || calibrate_s;
  }
};

// Where chronyd's refclock socket is unless --chrony names another path.
inline constexpr const char* kDefaultChronySocket = "/run/chrony.qx770.sock";
inline constexpr int kCalibrateMinS = 10;
inline constexpr int kCalibrateMaxS = 86400;

struct ParseResult {
  std::optional<Options> options;  // set: run the daemon
  int exit_code = 0;               // otherwise: the status, the answer or the complaint written
};

// `args` are the arguments after the program's name. Options take their value as the next
// argument or after '=' (--baud=4800). --help/-h and --version anywhere are answered on `out`
// (status 0); a bad command line gets one line naming the fault and the usage on `err`
// (status 2).
ParseResult parse_options(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// The text of qxd --help.
const char* usage_text();

}  // namespace qx::qxd
