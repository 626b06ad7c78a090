/*
 * Turns the command line into the options for a run, or into an exit status when there is nothing
 * to run. A first pass answers help and version requests; a second reads the options one by one,
 * with small helpers that map port and rate texts to numbers. Rules that involve two options wait
 * until all arguments are read. Every refusal prints its reason and the usage text to the error
 * stream and returns no options.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

#include "program_info.h"

namespace qx::qxnmea {
namespace {

// The usage text and the --baud refusal spell out the same rates: change all three together.
constexpr std::array<int, 5> kRates = {1200, 2400, 4800, 9600, 19200};

// COM1, COM2 (any case) or 1, 2: the port number 0 or 1.
std::optional<int> port_from(std::string_view text) {
  std::string upper(text);
  // Only ASCII letters are raised, whatever the locale: "com2" becomes "COM2" and gives 1.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  if (upper == "COM1" || upper == "1") return 0;
  if (upper == "COM2" || upper == "2") return 1;
  return std::nullopt;
}

// Compares texts, not numbers, so "09600" or "9600x" is refused and no input can overflow.
std::optional<int> rate_from(std::string_view text) {
  for (int rate : kRates) {
    if (text == std::to_string(rate)) return rate;
  }
  return std::nullopt;
}

}  // namespace

const char* usage_text() {
  return "Usage: qxnmea [--port COM1|COM2 | --device PATH] [--baud RATE] [--link PATH] [--stdout]\n"
         "Bridges a QX-770 GPS receiver to NMEA 0183 programs: reads the receiver's frames on\n"
         "its serial line and writes each epoch as the sentences GGA, GSA, GSV, RMC, VTG and\n"
         "ZDA (talker GP) to a pseudo-terminal linked at PATH, which gpsd and other NMEA\n"
         "programs open as a GPS (gpsd -N -n PATH), and/or to standard output. Give --link,\n"
         "--stdout or both. A lost line is reopened once a second; the pty stays meanwhile.\n"
         "\n"
         "Options:\n"
         "  --port PORT     the receiver's port, COM1 or COM2 (default COM1)\n"
         "  --device PATH   the receiver's serial device, instead of a port\n"
         "  --baud RATE     the line rate: 1200, 2400, 4800, 9600 or 19200 (default 9600)\n"
         "  --link PATH     serve NMEA on a new pty linked at PATH (an old link there is\n"
         "                  replaced, nothing else); readable and writable by group dialout\n"
         "  --stdout        write the sentences to standard output\n"
         "  -h, --help      print this help and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "Files:\n"
         "  PATH            the link to the pty, removed when qxnmea ends\n"
         "\n"
         "Environment:\n"
         "  QX770_COM1      the device of COM1 (default /dev/ttyS0)\n"
         "  QX770_COM2      the device of COM2 (default /dev/ttyS1)\n"
         "\n"
         "Exit status: 1 the pty or its link could not be made, or standard output could not\n"
         "be written; 2 a bad command line; 128 + N ended by signal N (SIGINT, SIGTERM,\n"
         "SIGHUP), the link removed; 0 after --help or --version.\n";
}

ParseResult parse_options(std::span<const std::string> args, std::ostream& out,
                          std::ostream& err) {
  // Runs before anything is checked, so "--baud 5 --help" prints the help with status 0. The words
  // count even where a value is expected, as in "--link --help".
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      out << usage_text() << std::flush;
      return {std::nullopt, 0};
    }
    if (arg == "--version") {
      out << cli::version_text("qxnmea") << std::flush;
      return {std::nullopt, 0};
    }
  }
  const auto refuse = [&err](const std::string& fault) {
    err << "qxnmea: " << fault << '\n' << usage_text() << std::flush;
    return ParseResult{std::nullopt, cli::kStatusBadUsage};
  };

  Options options;
  // The port number alone cannot tell an explicit --port COM1 from the default.
  bool port_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first '=' only, so "--link=/tmp/a=b" keeps the path "/tmp/a=b". The value is
    // copied before the name is cut.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--stdout") {
      if (value) return refuse("--stdout takes no value");
      options.to_stdout = true;
      continue;
    }
    // Names are checked before a value is fetched, so an unknown last option is reported as
    // unknown, not as lacking a value.
    if (name != "--port" && name != "--device" && name != "--baud" && name != "--link") {
      return refuse((name.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                    args[i] + "'");
    }
    if (!value) {
      if (i + 1 >= args.size()) return refuse(name + " needs a value");
      // Takes the next argument whatever it looks like: "--link --stdout" links at a path named
      // "--stdout". The increment keeps the loop from reading it again as an option.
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
    } else if (value->empty()) {
      // Only --device and --link get here with an empty value, as from "--link="; the port and
      // rate helpers refuse an empty text themselves.
      return refuse(name + " needs a path");
    } else if (name == "--device") {
      options.device = *value;
    } else {
      // The name check above leaves only --link here. An option given twice keeps its last value.
      options.link = *value;
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (port_given && options.device) return refuse("--port and --device exclude each other");
  if (!options.link && !options.to_stdout) {
    return refuse("nothing to write to: give --link PATH, --stdout or both");
  }
  return {options, 0};
}

}  // namespace qx::qxnmea
