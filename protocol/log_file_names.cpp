/*
 * Splits a name at its extension dot; the other functions all build on extension_dot, so they
 * agree on what counts as an extension.
 */
#include "log_file_names.h"

namespace qx {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::size_t> extension_dot(std::string_view name) {
  // i is one past the character examined, and stopping at 1 leaves out offset 0: ".log" has no
  // extension, "a.log" has its dot at 1.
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

std::string with_extension(std::string_view name, std::string_view extension) {
  std::string result(name.substr(0, extension_dot(name).value_or(name.size())));
  result += extension;
  return result;
}

std::string lower_extension(std::string_view name) {
  const std::optional<std::size_t> dot = extension_dot(name);
  if (!dot) return {};
  // For "run." the start equals the size, which substr allows, so the result is empty.
  std::string ext(name.substr(*dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace qx
