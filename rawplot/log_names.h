// The file names of rawplot, by the same rules as rawconv's: '/' and '\' separate folders; an
// extension is a '.' after the last separator, the name's first character never starting one; a
// log name without an extension that does not open is tried with ".LOG", then ".log"; the
// picture's name replaces the extension of the name that opened, or is appended to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::rawplot {

std::optional<std::size_t> extension_dot(std::string_view name);

// The names to try for the log, in order.
std::vector<std::string> log_candidates(const std::string& name);

// The name reported when no candidate opens: the name itself, or with ".LOG" appended.
std::string log_failure_name(const std::string& name);

// The name with its extension replaced by `extension` (".png"), or `extension` appended.
std::string picture_name(std::string_view log, std::string_view extension);

// The extension of a name in lower case, without the dot ("svg"); empty without one.
std::string lower_extension(std::string_view name);

}  // namespace qx::rawplot
