// What a program of the QX-770 host tools says about itself: its --version line, and the answer
// to --help and --version of a program that takes no other argument (cdu, datadisp). The answer
// comes before the program touches a terminal, a port or a file, so asking is always safe.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx::cli {

// The exit status of a command line that a program refuses.
inline constexpr int kStatusBadUsage = 2;

// Every --help answer fits a terminal of this many columns (the release tests check each
// installed program's).
inline constexpr std::size_t kHelpColumns = 80;

// The --version text: "NAME (qx770-tools) VERSION" and a line end.
std::string version_text(std::string_view program);

// The arguments after the program's name.
std::vector<std::string> arguments(int argc, char** argv);

// For a program that takes no arguments but -h/--help and --version. No argument: nullopt (run
// the program). -h or --help: `usage` on `out`, 0. --version: the version text on `out`, 0.
// Anything else, a second argument included: refuse_command_line with "unexpected argument 'X'".
std::optional<int> answer_info_options(std::string_view program, std::string_view usage,
                                       std::span<const std::string> args, std::ostream& out,
                                       std::ostream& err);

// A refused command line says why in one line and where the rest is, so the reason does not
// scroll away under the whole help: "NAME: REASON" and "Try 'NAME --help'." on `err`. Returns
// kStatusBadUsage.
int refuse_command_line(std::string_view program, std::string_view reason, std::ostream& err);

// `text` broken at spaces into lines of at most `width` columns, joined by '\n' (no final line
// end); a word longer than `width` stands alone on its line.
std::string wrap_words(std::string_view text, std::size_t width);

// For a program that takes options, once its command line is parsed: with `help`, `usage` on
// `out`, 0; with `version`, the version text on `out`, 0; with a reason the line is `refused`,
// refuse_command_line's answer; otherwise nullopt (run the program).
std::optional<int> answer_parsed_line(std::string_view program, std::string_view usage, bool help,
                                      bool version, const std::optional<std::string>& refused,
                                      std::ostream& out, std::ostream& err);

// One option of a command line as the programs with options read it, from args[i]: its name (a
// "--name=value" word split at the first '='), and, when `takes_value(name)`, its value (after
// the '=', else the next argument, which `i` then steps past). `refused` says why when a value is
// missing, or given to an option that takes none.
struct OptionWord {
  std::string name;
  std::optional<std::string> value;
  std::optional<std::string> refused;
};
OptionWord read_option(std::span<const std::string> args, std::size_t& i,
                       const std::function<bool(std::string_view)>& takes_value);

}  // namespace qx::cli
