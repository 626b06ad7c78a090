// The rawconv program apart from its process: the input name (argument or prompt), the input and
// output files, the conversion, the messages and the exit status.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace qx::rawconv {

struct RunOptions {
  bool error_stream_is_terminal = false;          // the progress line is shown only on a terminal
  std::uint64_t progress_threshold = 20'000'000;  // and only for inputs larger than this
};

// Runs the program with `args` (the command-line arguments after the program's name): the prompt
// goes to `out`, the name is read from `in`, the messages about files go to `err`. -h/--help and
// --version are answered on `out` (status 0) before any file is touched; another argument that
// starts with '-' gets the usage on `err` (status 2). Returns the exit status: 0 when the whole
// input was converted, 1 when a file could not be opened, read or written.
int run_rawconv(std::span<const std::string> args, std::istream& in, std::ostream& out,
                std::ostream& err, const RunOptions& options = {});

// The text of `rawconv --help`.
std::string usage();

}  // namespace qx::rawconv
