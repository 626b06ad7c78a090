/*
 * Copies the command line into owned strings and matches them against a few options; nullopt lets
 * the caller run on, a number is the status to exit with.
 */
#include "program_info.h"

#include <ostream>

#include "qx_version.h"

namespace qx::cli {

std::string version_text(std::string_view program) {
  std::string text(program);
  text += " (";
  text += kPackageName;
  text += ") ";
  text += kVersion;
  text += '\n';
  return text;
}

std::vector<std::string> arguments(int argc, char** argv) {
  // With argc 0 there is no name to skip, and argv + 1 would lie past argv + argc.
  if (argc < 2 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<int> answer_info_options(std::string_view program, std::string_view usage,
                                       std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args.front();
  if (args.size() == 1 && (first == "-h" || first == "--help")) {
    out << usage << std::flush;
    return 0;
  }
  if (args.size() == 1 && first == "--version") {
    out << version_text(program) << std::flush;
    return 0;
  }
  // A known option gets this far only with a second argument, so args[1] exists: {"--help", "x"}
  // reports x, {"-x"} reports -x.
  const bool first_known = first == "-h" || first == "--help" || first == "--version";
  const std::string& unexpected = first_known ? args[1] : first;
  err << program << ": unexpected argument '" << unexpected << "'\n" << usage << std::flush;
  return kStatusBadUsage;
}

}  // namespace qx::cli
