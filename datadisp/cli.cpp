/*
 * Binds datadisp's name and help text to the answers shared in qx::cli. The argc/argv form copies
 * the arguments into strings, picks the standard streams and hands over to the span form, which
 * works through answer_info_options and can be given other streams. The status comes back
 * unchanged: nullopt to run, 0 after help or version, 2 after a refusal.
 */
#include "cli.h"

#include <iostream>

#include "program_info.h"

namespace qx::datadisp {

const char* usage_text() {
  // The literals join into one string, so each line carries its own line end. Lines must stay
  // within cli::kHelpColumns: the QX770_COM1 line has exactly 80 columns and no room left. The 2
  // under "Exit status" is cli::kStatusBadUsage written by hand, so the two must change together.
  return "Usage: datadisp [--help | --version]\n"
         "Full-screen monitor of a QX-770 GPS receiver on a serial line: live position,\n"
         "velocity, time, DOPs, status and channel tracking, the raw traffic, a data log\n"
         "and a raw log, the setup values, commands to the receiver, its almanac pages and\n"
         "a satellite visibility schedule. Keys 1-6 and F9 choose the screen, F1 sends\n"
         "commands, F10 leaves; each screen lists its keys on its bottom line. Needs a\n"
         "terminal of at least 80 x 25.\n"
         "\n"
         "Options:\n"
         "  -h, --help    print this help and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "Files, in the working directory:\n"
         "  rxdisp.cfg             port, baud rate and display mode (F7, SAVE CONFG)\n"
         "  setup.dat              setup values and log names (screen 4: F3 save, F4 load)\n"
         "  logs.dat               what the data log and the raw log hold (screen 6)\n"
         "  oemN.log, rawN.log     data log (F5) and raw log (F6), named on screen 4\n"
         "  1032.alm, almanac.dat  the almanac as received; its text report (screen 2: F8)\n"
         "  sched.dat              the satellite visibility schedule (screen 2: F3)\n"
         "\n"
         "Environment:\n"
         "  QX770_COM1, QX770_COM2  devices of COM1, COM2 (default /dev/ttyS0, /dev/ttyS1)\n"
         "  NO_COLOR                when set and not empty: monochrome\n"
         "  TERM                    the terminal type (its colours, keys and line drawing)\n"
         "\n"
         "Exit status: 0 left with F10; 1 a fatal error of the screen windows or the\n"
         "terminal; 2 an argument other than --help or --version; 128 + N ended by\n"
         "signal N.\n";
}

std::optional<int> answer_command_line(std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err) {
  return cli::answer_info_options("datadisp", usage_text(), args, out, err);
}

std::optional<int> answer_command_line(int argc, char** argv) {
  // The span passed on refers to these strings, so the vector has to live until the call returns.
  const std::vector<std::string> args = cli::arguments(argc, argv);
  return answer_command_line(args, std::cout, std::cerr);
}

}  // namespace qx::datadisp
