/*
 * Turns the command line into either an exit status, which main returns before it touches the
 * terminal or COM1, or nothing, in which case the program goes on to run.
 */
#include "cli.h"

#include <iostream>

#include "program_info.h"

namespace qx::cdu {

// One literal joined from adjacent pieces, so the pointer stays valid for the whole run. The exit
// statuses restate what main returns and have to change with it.
const char* usage_text() {
  return "Usage: cdu [--help | --version]\n"
         "Line console of a QX-770 GPS receiver on COM1 at 9600 baud: asks for the values\n"
         "of each receiver command, checks and sends it, and shows every frame the\n"
         "receiver sends as lines of hexadecimal bytes, which it can also log to a file.\n"
         "Type the number of a menu item and Enter; 1 exits, 8 starts or stops the log\n"
         "file. Needs a terminal of at least 80 x 25.\n"
         "\n"
         "Options:\n"
         "  -h, --help    print this help and exit\n"
         "  --version     print the version and exit\n"
         "\n"
         "Files:\n"
         "  the log file named at menu item 8: the received hex lines, each ending CR LF\n"
         "\n"
         "Environment:\n"
         "  QX770_COM1    the device of COM1 (default /dev/ttyS0)\n"
         "  NO_COLOR      when set and not empty: monochrome\n"
         "  TERM          the terminal type (its colours, keys and line drawing)\n"
         "\n"
         "Exit status: 0 left with menu item 1; 1 a command could not be sent (\"Error\n"
         "transfering data to OEM module\") or the terminal failed; 2 an argument other\n"
         "than --help or --version; 128 + N ended by signal N.\n";
}

// A caller can pass its own streams here to capture the text.
std::optional<int> answer_command_line(std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err) {
  return cli::answer_info_options("cdu", usage_text(), args, out, err);
}

std::optional<int> answer_command_line(int argc, char** argv) {
  // The span parameter only views this vector, which lives until the call has returned.
  const std::vector<std::string> args = cli::arguments(argc, argv);
  return answer_command_line(args, std::cout, std::cerr);
}

}  // namespace qx::cdu
