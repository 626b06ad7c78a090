// datadisp's command line: it takes no arguments but --help and --version, answered before the
// terminal, the port or a file is touched.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>

namespace qx::datadisp {

// The text of datadisp --help.
const char* usage_text();

// nullopt: no argument, run the program; otherwise the exit status, the answer written.
std::optional<int> answer_command_line(std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err);
std::optional<int> answer_command_line(int argc, char** argv);

}  // namespace qx::datadisp
