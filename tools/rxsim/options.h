// rxsim's command line: every option with its range, checked before anything starts.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "transmitter.h"

namespace qx::rxsim {

struct Options {
  double latitude_deg = 37.752;
  double longitude_deg = -122.5;
  double altitude_m = 10.0;
  double speed_mps = 0.0;
  double heading_deg = 0.0;
  double declination_deg = 0.0;
  std::array<std::uint8_t, 4> rates{1, 1, 1, 5};  // --rates: interval of 81..84, s; 0 = off
  std::optional<std::int64_t> start_utc_ms;  // --time; else the system clock
  std::optional<std::string> almanac;
  int baud = 9600;
  std::optional<std::string> link;
  std::optional<std::string> device;
  double pace = 1.0;
  // Live on the system clock: seconds from the host clock's whole second to the first byte of
  // that second's frames (0..0.9). Given alone it is 0; --latency needs the system clock.
  double latency_s = 0.0;
  std::optional<std::string> replay;
  bool loop = false;
  std::optional<std::string> write_log;
  std::int64_t epochs = 60;
  FaultRates faults;
  double hangup_after_s = -1.0;
  bool verbose = false;
};

struct ParseResult {
  std::optional<Options> options;  // set when the program should run
  int exit_code = 0;               // otherwise: 0 after --help, 2 after an error
};

// "R81,R82,R83,R84": four whole numbers of seconds 0..255 (0 = not sent), nothing else.
std::optional<std::array<std::uint8_t, 4>> parse_rates(const std::string& text);

// Parses argv; help goes to `out`, errors (with a hint to --help) to `err`.
ParseResult parse_options(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

}  // namespace qx::rxsim
