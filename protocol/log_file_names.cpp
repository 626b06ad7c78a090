/*
 * Derives the names around a raw log and opens the log itself. extension_dot decides for the other
 * functions whether a name has an extension. open_log_input walks the candidate list in order, and
 * the failure text rebuilds the same list, so the message matches what was tried.
 */
#include "log_file_names.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qx {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::size_t> extension_dot(std::string_view name) {
  // i is one past the character examined, so the unsigned counter stops at 1 without wrapping,
  // even for an empty name. "run.log" gives 3; ".log" and "a.b/run" give none.
  for (std::size_t i = name.size(); i > 1; --i) {
    const char c = name[i - 1];
    if (c == '.') return i - 1;
    if (is_separator(c)) break;
  }
  return std::nullopt;
}

std::vector<std::string> log_input_candidates(const std::string& name) {
  if (extension_dot(name)) return {name};
  return {name, name + ".LOG", name + ".log"};
}

std::string log_input_failure_name(const std::string& name) {
  return extension_dot(name) ? name : name + ".LOG";
}

std::string log_input_tried_text(const std::string& name, int first_errno) {
  std::string text = " (tried ";
  const std::vector<std::string> candidates = log_input_candidates(name);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) text += ", ";
    text += candidates[i];
  }
  text += ": ";
  text += std::strerror(first_errno);
  text += ')';
  return text;
}

std::FILE* open_log_input(const std::string& name, std::string& opened, std::string& failure) {
  int first_error = 0;
  bool first = true;
  for (const std::string& candidate : log_input_candidates(name)) {
    int error = 0;
    if (std::FILE* file = std::fopen(candidate.c_str(), "rb")) {
      std::error_code ec;
      // On some platforms fopen succeeds on a folder, so the check follows the open. If the check
      // itself fails it returns false and the file is kept.
      if (!std::filesystem::is_directory(candidate, ec)) {
        opened = candidate;
        return file;
      }
      std::fclose(file);
      error = EISDIR;
    } else {
      error = errno;
    }
    // Later candidates must not replace the cause found for the name as given.
    if (first) first_error = error;
    first = false;
  }
  failure = log_input_failure_name(name) + log_input_tried_text(name, first_error);
  return nullptr;
}

std::string with_extension(std::string_view name, std::string_view extension) {
  // The old dot is cut too, so the extension must bring its own: "run.LOG" with ".OUT" gives
  // "run.OUT".
  std::string result(name.substr(0, extension_dot(name).value_or(name.size())));
  result += extension;
  return result;
}

std::string lower_extension(std::string_view name) {
  const std::optional<std::size_t> dot = extension_dot(name);
  if (!dot) return {};
  std::string ext(name.substr(*dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace qx
