/*
 * Settles whether a program runs or ends at once: the two answer functions return nullopt to go
 * on, or an exit status once the text has been written and flushed. answer_info_options judges the
 * raw words itself; answer_parsed_line takes flags and a refusal reason gathered beforehand, such
 * as the one read_option gives. Both leave refusals to refuse_command_line, and nothing is kept
 * between calls.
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
  // With argc 0, argv + 1 would lie past argv + argc and the range would run backwards.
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
  const bool first_known = first == "-h" || first == "--help" || first == "--version";
  // args[1] exists: a known word on its own has returned above, so here a known first word has a
  // second behind it.
  const std::string& unexpected = first_known ? args[1] : first;
  return refuse_command_line(program, "unexpected argument '" + unexpected + "'", err);
}

int refuse_command_line(std::string_view program, std::string_view reason, std::ostream& err) {
  err << program << ": " << reason << "\nTry '" << program << " --help'.\n" << std::flush;
  return kStatusBadUsage;
}

std::string wrap_words(std::string_view text, std::size_t width) {
  std::string wrapped;
  std::size_t line_length = 0;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    // The 1 counts the joining space: at width 10, 4 + 1 + 5 letters stay on the line and 4 + 1 +
    // 6 do not. On an empty line a word goes in whatever its length.
    if (line_length > 0 && line_length + 1 + word.size() > width) {
      wrapped += '\n';
      line_length = 0;
    } else if (line_length > 0) {
      wrapped += ' ';
      ++line_length;
    }
    wrapped += word;
    line_length += word.size();
  }
  return wrapped;
}

std::optional<int> answer_parsed_line(std::string_view program, std::string_view usage, bool help,
                                      bool version, const std::optional<std::string>& refused,
                                      std::ostream& out, std::ostream& err) {
  if (help) {
    out << usage << std::flush;
    return 0;
  }
  if (version) {
    out << version_text(program) << std::flush;
    return 0;
  }
  if (refused) return refuse_command_line(program, *refused, err);
  return std::nullopt;
}

OptionWord read_option(std::span<const std::string> args, std::size_t& i,
                       const std::function<bool(std::string_view)>& takes_value) {
  const std::string& arg = args[i];
  OptionWord word{arg, std::nullopt, std::nullopt};
  if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    word.name = arg.substr(0, eq);
    word.value = arg.substr(eq + 1);
  }
  const bool wants = takes_value(word.name);
  // An empty value after '=' is still a value, so "--size=" leaves the next word alone. Otherwise
  // the next word is taken even with a leading dash, and i stops on it.
  if (wants && !word.value) {
    if (i + 1 == args.size())
      word.refused = "option '" + word.name + "' needs a value";
    else
      word.value = args[++i];
  } else if (!wants && word.value) {
    word.refused = "option '" + word.name + "' takes no value";
  }
  return word;
}

}  // namespace qx::cli
