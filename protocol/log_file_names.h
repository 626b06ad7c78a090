// The file names of a raw log and of what is made from it (rawconv's tables, rawplot's picture).
// '/' and '\' both separate folders; an extension is a '.' after the last separator, found
// looking back from the end to the second character (a name's first character never starts
// one). A log name without an extension that does not open is tried with ".LOG", then ".log".
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Position of the extension's '.', if the name has one.
std::optional<std::size_t> extension_dot(std::string_view name);

// The names to try for a log, in order: the name itself and, when it has no extension, the
// name with ".LOG" and with ".log" appended.
std::vector<std::string> log_input_candidates(const std::string& name);

// The name reported when no candidate opens: the name itself, or with ".LOG" appended.
std::string log_input_failure_name(const std::string& name);

// What the failure line adds after that name, so the user sees every name tried and why the
// first did not open: " (tried NAME, NAME.LOG, NAME.log: CAUSE)", CAUSE the strerror text of
// `first_errno`.
std::string log_input_tried_text(const std::string& name, int first_errno);

// Opens the first candidate of `name` that opens for reading as a file (a folder counts as one
// that does not, EISDIR). On success: the file, which the caller closes, and `opened` its name.
// When none opens: nullptr, and `failure` what follows "Could not open input file ": the failure
// name and the tried text with the first candidate's cause.
std::FILE* open_log_input(const std::string& name, std::string& opened, std::string& failure);

// The name with its extension replaced by `extension` (".OUT"), or `extension` appended when it
// has none.
std::string with_extension(std::string_view name, std::string_view extension);

// The extension in lower case without its dot ("svg"); empty without one.
std::string lower_extension(std::string_view name);

}  // namespace qx
