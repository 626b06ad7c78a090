// File names of the converter. A '/' is a directory separator as well as a '\'; an extension is
// a '.' after the last separator, found looking back from the end to the second character (a
// name's first character is never taken for the start of an extension).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::rawconv {

// Position of the extension's '.', if the name has one.
std::optional<std::size_t> extension_dot(std::string_view name);

// The names to try for the input, in order: the name itself and, when it has no extension, the
// name with ".LOG" and with ".log" appended.
std::vector<std::string> input_candidates(const std::string& name);

// The name reported when no candidate opens: the name itself, or with ".LOG" appended.
std::string input_failure_name(const std::string& name);

// The output name for `extension` (".OUT", ".PVT"): it replaces the input's extension, or is
// appended to the whole name when there is none.
std::string output_name(std::string_view input, std::string_view extension);

}  // namespace qx::rawconv
