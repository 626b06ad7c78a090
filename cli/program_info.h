// What a program of the QX-770 host tools says about itself: its --version line, and the answer
// to --help and --version of a program that takes no other argument (cdu, datadisp). The answer
// comes before the program touches a terminal, a port or a file, so asking is always safe.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::cli {

// The exit status of a command line that a program refuses (its usage goes to stderr).
inline constexpr int kStatusBadUsage = 2;

// The --version text: "NAME (qx770-tools) VERSION" and a line end.
std::string version_text(std::string_view program);

// The arguments after the program's name.
std::vector<std::string> arguments(int argc, char** argv);

// For a program that takes no arguments but -h/--help and --version. No argument: nullopt (run
// the program). -h or --help: `usage` on `out`, 0. --version: the version text on `out`, 0.
// Anything else, a second argument included: "NAME: unexpected argument 'X'" and `usage` on
// `err`, kStatusBadUsage.
std::optional<int> answer_info_options(std::string_view program, std::string_view usage,
                                       std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err);

}  // namespace qx::cli
