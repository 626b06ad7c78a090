/*
 * Turns the argument list into an Options value, or into an exit status with its text already
 * written. A first pass over the arguments answers help and version; a second walks them left to
 * right, takes each value from after '=' or from the next argument, and stops at the first fault.
 * Rules that need the whole command line, such as the clash of port and device, are checked after
 * that loop. A repeated option overwrites the earlier one, so the last one given holds.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>
#include <string_view>

#include "datagram_socket.h"
#include "program_info.h"
#include "week_rollover.h"

namespace qx::qxd {
namespace {

// The help text and the refusal message of --baud spell these rates out again: a rate added here
// has to be added there too.
constexpr std::array<int, 5> kRates = {1200, 2400, 4800, 9600, 19200};

// COM1, COM2 (any case) or 1, 2: the port number 0 or 1.
std::optional<int> port_from(std::string_view text) {
  std::string upper(text);
  // ASCII only, whatever the locale: 'a' (97) less 32 is 'A' (65), other bytes pass unchanged.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  // The whole text must match, so "COM01" or "1 " is refused.
  if (upper == "COM1" || upper == "1") return 0;
  if (upper == "COM2" || upper == "2") return 1;
  return std::nullopt;
}

// Compares with the decimal text of each rate instead of parsing a number, so 09600, +9600 and
// 9600 with a space after it are all refused.
std::optional<int> rate_from(std::string_view text) {
  for (int rate : kRates) {
    if (text == std::to_string(rate)) return rate;
  }
  return std::nullopt;
}

}  // namespace

// The limits and the socket path in this text are typed by hand: they do not follow
// kCalibrateMinS, kCalibrateMaxS and kDefaultChronySocket when those change.
const char* usage_text() {
  return "Usage: qxd [--port COM1|COM2 | --device PATH] [--baud RATE] OUTPUT...\n"
         "The QX-770 GPS receiver's daemon: owns the receiver's serial line and shares it.\n"
         "It reads the receiver's frames and serves each epoch to the outputs asked for\n"
         "(at least one). A lost line is reopened once a second; the outputs stay\n"
         "meanwhile. One line on standard error per event.\n"
         "\n"
         "Options:\n"
         "  --port PORT     the receiver's port, COM1 or COM2 (default COM1)\n"
         "  --device PATH   the receiver's serial device, instead of a port\n"
         "  --baud RATE     the line rate: 1200, 2400, 4800, 9600 or 19200 (default 9600)\n"
         "  --week-floor DATE\n"
         "                  an 82 date before DATE (YYYY-MM-DD; default: the day qxd\n"
         "                  was built) is a rollover of the receiver's 10-bit week\n"
         "                  count, moved forward by whole 1024-week steps (said once);\n"
         "                  an old DATE replays old logs through qxd as they are\n"
         "  -h, --help      print this help and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "Outputs:\n"
         "  --nmea PATH     NMEA 0183 (GGA, GSA, GSV, RMC, VTG, ZDA) on a new pty linked\n"
         "                  at PATH, for gpsd (gpsd -n PATH); an old link there is\n"
         "                  replaced, nothing else; readable and writable by group dialout\n"
         "  --stdout        the NMEA sentences on standard output\n"
         "  --raw PATH      the receiver's bytes as they came on a new pty linked at PATH,\n"
         "                  for datadisp and cdu (QX770_COM1=PATH datadisp); their whole,\n"
         "                  valid host commands go on to the receiver\n"
         "  --log-dir DIR   every good frame appended to DIR/YYYY-MM-DD.LOG by the UTC\n"
         "                  date of its epoch: raw logs for rawconv and rawplot\n"
         "  --http [ADDR:]PORT  a read-only web page of the receiver (fix, sky, signals,\n"
         "                  track), its JSON and metrics, on ADDR (default 127.0.0.1: this\n"
         "                  host only; another address shows the position to others)\n"
         "  --chrony [PATH] a time sample a second to chronyd's refclock SOCK socket\n"
         "                  at PATH (default /run/chrony.qx770.sock), for the line\n"
         "                  refclock SOCK PATH refid QX offset MEAN delay D\n"
         "  --calibrate SECONDS\n"
         "                  measure MEAN and D over SECONDS epochs (10 to 86400)\n"
         "                  against the host clock (kept by NTP from the network),\n"
         "                  print the chrony.conf line and exit: 0, or 1 when fewer\n"
         "                  than 90 % of the epochs gave a sample or the delay varies\n"
         "                  by more than 5 ms\n"
         "\n"
         "Files:\n"
         "  PATH            each link an output made, removed when qxd ends\n"
         "  DIR/YYYY-MM-DD.LOG  the day logs; a torn frame at the end is cut at the start\n"
         "\n"
         "Environment:\n"
         "  QX770_COM1      the device of COM1 (default /dev/ttyS0)\n"
         "  QX770_COM2      the device of COM2 (default /dev/ttyS1)\n"
         "\n"
         "Exit status: 1 an output could not be made or standard output could not be\n"
         "written, or the calibration was refused; 2 a bad command line (no output\n"
         "included); ended by SIGINT, SIGTERM or SIGHUP with the links removed and the\n"
         "signal raised again (the shell sees 128 + N); 0 after --help or --version, or\n"
         "the calibration's line printed.\n";
}

ParseResult parse_options(std::span<const std::string> args, std::ostream& out,
                          std::ostream& err) {
  // Comes before any other check, so "--baud 7 --help" prints the help with status 0 instead of
  // refusing the rate. It looks at values as well: "--nmea --help" is answered as help, not taken
  // as a path.
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      out << usage_text() << std::flush;
      return {std::nullopt, 0};
    }
    if (arg == "--version") {
      out << cli::version_text("qxd") << std::flush;
      return {std::nullopt, 0};
    }
  }
  // A refusal returns no options at all, so whatever earlier arguments had set is discarded with
  // it.
  const auto refuse = [&err](const std::string& fault) {
    return ParseResult{std::nullopt, cli::refuse_command_line("qxd", fault, err)};
  };

  Options options;
  // port_number is 0 both by default and after --port COM1; only this flag tells "--port COM1
  // --device PATH", which is refused, from "--device PATH" alone.
  bool port_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first '=' only: --nmea=/tmp/a=b gives the value /tmp/a=b. An argument without
    // the two dashes stays whole.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      // Copied before the name is cut, because resize() drops this text. "--nmea=" gives a value
      // that is set but empty, so it does not take the next argument in its place.
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--stdout") {
      if (value) return refuse("--stdout takes no value");
      options.to_stdout = true;
      continue;
    }
    if (name == "--chrony") {
      // The path may be left out: the next argument is the path unless it is an option.
      if (!value && i + 1 < args.size() && !args[i + 1].starts_with("-")) value = args[++i];
      if (!value) value = kDefaultChronySocket;
      // Empty only when written so, as "--chrony=" or an empty argument after --chrony; the
      // default does not step in for it.
      if (value->empty()) return refuse("--chrony needs a path");
      // A path of exactly the limit is accepted.
      if (value->size() > unix_socket_path_limit()) {
        return refuse("--chrony: a socket path holds at most " +
                      std::to_string(unix_socket_path_limit()) + " bytes");
      }
      options.chrony = *value;
      continue;
    }
    // Unknown names are refused before a value is looked for, so the complaint names the option
    // and not a lacking value. A new option with a value must be listed here and get its own
    // branch below, where the last else takes whatever is left as --log-dir.
    if (name != "--port" && name != "--device" && name != "--baud" && name != "--nmea" &&
        name != "--http" && name != "--raw" && name != "--log-dir" && name != "--calibrate" &&
        name != "--week-floor") {
      // The index has not moved yet, so the message shows the argument as typed, with any
      // "=value".
      return refuse((name.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                    args[i] + "'");
    }
    if (!value) {
      // Unlike --chrony, these options take the next argument even when it starts with a dash:
      // "--nmea --stdout" makes "--stdout" the path.
      if (i + 1 >= args.size()) return refuse(name + " needs a value");
      value = args[++i];
    }
    if (name == "--port") {
      const auto port = port_from(*value);
      if (!port) return refuse("--port takes COM1 or COM2, not '" + *value + "'");
      options.port_number = *port;
      port_given = true;
    } else if (name == "--baud") {
      const auto rate = rate_from(*value);
      if (!rate) return refuse("--baud takes 1200, 2400, 4800, 9600 or 19200, not '" + *value + "'");
      options.baud = *rate;
    } else if (name == "--http") {
      std::string fault;
      options.http = parse_listen_address(*value, fault);
      if (!options.http) return refuse("--http takes [ADDR:]PORT, not '" + *value + "': " + fault);
    } else if (name == "--week-floor") {
      options.week_floor_ms = parse_week_floor(*value);
      if (!options.week_floor_ms) {
        return refuse("--week-floor takes a date YYYY-MM-DD from 1980 on, not '" + *value + "'");
      }
    } else if (name == "--calibrate") {
      int seconds = 0;
      // from_chars stops at the first character that is no digit, so "60s" parses as 60 and only
      // the comparison of the end pointer refuses it. A number too large for int is caught by the
      // error code; 10 and 86400 themselves pass.
      const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), seconds);
      if (ec != std::errc{} || end != value->data() + value->size() || seconds < kCalibrateMinS ||
          seconds > kCalibrateMaxS) {
        return refuse("--calibrate takes a number of seconds from 10 to 86400, not '" + *value + "'");
      }
      options.calibrate_s = seconds;
    } else if (value->empty()) {
      // Reached by the four path options alone: the branches above judge an empty value with their
      // own parsers.
      return refuse(name + " needs a path");
    } else if (name == "--device") {
      options.device = *value;
    } else if (name == "--nmea") {
      options.nmea = *value;
    } else if (name == "--raw") {
      options.raw = *value;
    } else {
      options.log_dir = *value;
    }
  }
  // Checked here so that the order of the two options does not matter.
  if (port_given && options.device) return refuse("--port and --device exclude each other");
  if (!options.has_output()) {
    return refuse(
        "no output: give at least one of --nmea PATH, --stdout, --raw PATH, --log-dir DIR, "
        "--http PORT, --chrony [PATH], --calibrate SECONDS");
  }
  return {options, 0};
}

}  // namespace qx::qxd
