// The rawplot program apart from its process: the command line, the log and picture files, the
// reading and drawing, the messages and the exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "page.h"

namespace qx::rawplot {

struct RunOptions {
  bool error_stream_is_terminal = false;          // the progress line is shown only on a terminal
  std::uint64_t progress_threshold = 20'000'000;  // and only for logs larger than this
};

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> log;     // the first argument that is not an option
  std::optional<std::string> output;  // -o FILE
  std::optional<PageFormat> format;   // --png, --svg, --pdf (the last one given)
  int width = 0, height = 0;          // --size; 0: the default
  std::optional<PaperSize> paper;     // --page
  std::optional<std::string> from, to;
  std::optional<std::string> week_floor;  // --week-floor DATE
  std::optional<std::string> error;  // why the command line is refused (status 2)
};
// The command line read, and refused where its options do not agree (see picture_format and
// page_size).
CommandLine parse_command_line(std::span<const std::string> args);

// The format of the picture: the extension of -o FILE (.png, .svg or .pdf in any case), which a
// format option must agree with; a name without one takes the option's format, or PNG. None, with
// the reason in `error`, for an unknown extension or one that disagrees with the option.
std::optional<PageFormat> picture_format(const CommandLine& line, std::string& error);

// The page in page units: a PDF is the paper (A4 unless --page), in points; PNG and SVG take
// --size (or the default) in pixels. None, with the reason, for --size with a PDF or --page
// with another format.
struct PageSize {
  double width = 0, height = 0;
};
std::optional<PageSize> page_size(const CommandLine& line, PageFormat format, std::string& error);

// The part of the log that --from and --to ask for. A time of day alone is taken at or after the
// log's first UTC time (for --to, at or after the --from time when there is one). None, with the
// reason in `error`, when a time cannot be read.
std::optional<TimeSelection> time_selection(const CommandLine& line, std::FILE* log,
                                            std::string& error);

// Runs the program with `args` (the arguments after the program's name). -h/--help and --version
// are answered on `out` before any file is touched; a refused command line gets the reason and
// the usage on `err` (status 2). Messages about files go to `err`. Returns the exit status: 0 the
// picture was written, 1 a file could not be opened, read or written.
int run_rawplot(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const RunOptions& options = {});

std::string usage();

}  // namespace qx::rawplot
