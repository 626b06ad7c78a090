// The rawarch program apart from its process: the command line, the logs read N at a time and
// taken in command-line order, the summary on standard output, the GeoPackage archives, the
// messages on standard error and the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "archive.h"

namespace qx::rawarch {

enum class Mode { none, summary, gpkg, into };

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  Mode mode = Mode::none;
  bool json = false;
  std::string archive;  // --into FILE
  unsigned jobs = 0;    // -j N; 0: the number of cores
  std::optional<std::int64_t> week_floor_ms;  // --week-floor DATE
  std::vector<std::string> logs;
  std::optional<std::string> error;  // why the command line is refused (status 2)
};
CommandLine parse_command_line(std::span<const std::string> args);

struct RunOptions {
  unsigned cores = 1;  // the default of -j
  ArchiveOptions archive;
};

// Runs the program with `args` (the arguments after the program's name). -h/--help and --version
// are answered on `out` before any file is touched; a refused command line gets the reason and
// the usage on `err` (status 2). Returns 0 when every log was summarised or archived, 1 when any
// log could not be read or an archive could not be written.
int run_rawarch(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const RunOptions& options = {});

std::string usage();

}  // namespace qx::rawarch
