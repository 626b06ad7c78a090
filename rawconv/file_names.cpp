/*
 * Works on the text of the names alone, without looking at the disk; the input, failure and output
 * names all rest on the same search for the dot.
 */
#include "file_names.h"

namespace qx::rawconv {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::optional<std::size_t> extension_dot(std::string_view name) {
  for (std::size_t i = name.size(); i > 1; --i) {
    const char c = name[i - 1];
    if (c == '.') return i - 1;
    // Stops at the last separator, so DIR.X/RAW has no extension and its output is DIR.X/RAW.OUT.
    if (is_separator(c)) break;
  }
  return std::nullopt;
}

std::vector<std::string> input_candidates(const std::string& name) {
  if (extension_dot(name)) return {name};
  return {name, name + ".LOG", name + ".log"};
}

std::string input_failure_name(const std::string& name) {
  return extension_dot(name) ? name : name + ".LOG";
}

std::string output_name(std::string_view input, std::string_view extension) {
  const std::string_view stem = input.substr(0, extension_dot(input).value_or(input.size()));
  std::string name(stem);
  name += extension;
  return name;
}

}  // namespace qx::rawconv
