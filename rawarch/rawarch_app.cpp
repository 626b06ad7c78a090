/*
 * Parses the command line from a table of options, then reads the named logs on several workers
 * and hands each result on in command-line order. read_log() runs on the workers and touches no
 * shared result; take() alone adds to the total, writes rows or fills an archive. It holds no
 * lock, so it must be called for one log at a time. Failures are gathered in one flag that becomes
 * exit status 1, and most of them leave the other logs to go on.
 */
#include "rawarch_app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "in_order.h"
#include "log_file_names.h"
#include "log_scan.h"
#include "week_rollover.h"
#include "program_info.h"
#include "summary.h"

namespace qx::rawarch {

namespace {

// The upper limit of -j, so 1024 is accepted and 1025 refused. The default taken from the number
// of cores is not checked against it.
constexpr unsigned kMaxJobs = 1024;

// One option of the command line: its names, whether it takes a value, and what it sets (the
// reason it is refused, or empty). A new option is one more row.
struct Option {
  std::string_view short_name;
  std::string_view long_name;
  bool takes_value;
  // A plain function pointer, so the lambdas in kOptions must capture nothing. An option without a
  // value is handed an empty string.
  std::string (*apply)(CommandLine& line, const std::string& value);
};

// Naming the same mode twice is accepted; a second, different one is refused and the first stays
// in force.
std::string set_mode(CommandLine& line, Mode mode) {
  if (line.mode != Mode::none && line.mode != mode)
    return "choose one of --summary, --gpkg and --into";
  line.mode = mode;
  return {};
}

std::string set_jobs(CommandLine& line, const std::string& value) {
  unsigned jobs = 0;
  int used = 0;
  // The first character must be a digit because sscanf with %u would also take leading spaces and
  // a sign. %n stores how many characters were read, so "8x" gives used = 1 against a size of 2
  // and is refused.
  if (value.empty() || value[0] < '0' || value[0] > '9' ||
      std::sscanf(value.c_str(), "%u%n", &jobs, &used) != 1 ||
      static_cast<std::size_t>(used) != value.size() || jobs < 1 || jobs > kMaxJobs)
    return "bad number of jobs '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")";
  line.jobs = jobs;
  return {};
}

const Option kOptions[] = {
    {"-h", "--help", false, [](CommandLine& l, const std::string&) {
       l.help = true;
       return std::string();
     }},
    {"", "--version", false, [](CommandLine& l, const std::string&) {
       l.version = true;
       return std::string();
     }},
    {"", "--summary", false, [](CommandLine& l, const std::string&) {
       return set_mode(l, Mode::summary);
     }},
    {"", "--json", false, [](CommandLine& l, const std::string&) {
       l.json = true;
       return std::string();
     }},
    {"", "--gpkg", false, [](CommandLine& l, const std::string&) {
       return set_mode(l, Mode::gpkg);
     }},
    {"", "--into", true, [](CommandLine& l, const std::string& v) {
       if (v.empty()) return std::string("--into needs a file name");
       // With --into given twice the last file name counts, since set_mode() accepts the repeated
       // mode.
       l.archive = v;
       return set_mode(l, Mode::into);
     }},
    {"-j", "--jobs", true, set_jobs},
    {"", "--week-floor", true, [](CommandLine& l, const std::string& v) {
       // An empty result means the date could not be parsed. It also leaves the floor unset, but
       // the refusal keeps the run from starting.
       l.week_floor_ms = parse_week_floor(v);
       if (!l.week_floor_ms) return "bad date '" + v + "' for --week-floor (YYYY-MM-DD, from 1980 on)";
       return std::string();
     }},
};

// Finds the row for a name with its dashes, or null for an unknown one. The empty short names must
// be skipped, or an empty name would match --version. The pointer leads into the static table and
// stays valid.
const Option* find_option(std::string_view name) {
  for (const Option& o : kOptions)
    if (name == o.long_name || (!o.short_name.empty() && name == o.short_name)) return &o;
  return nullptr;
}

struct FileCloser {
  // unique_ptr calls this only for a pointer that is not null, so a file that did not open never
  // reaches fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One log as read by a worker: the name it opened under, its scan, or what to say when it could
// not be read.
struct ReadLog {
  std::string name;
  LogScan scan;
  // Empty when the scan can be used; take() tests it before it looks at the scan.
  std::string error;
};

// The log's name by the raw-log name rules (a folder does not open); its scan, or why it could
// not be opened or read.
ReadLog read_log(const std::string& given, bool rows, std::optional<std::int64_t> week_floor_ms) {
  ReadLog log;
  std::string failure;
  const File file(open_log_input(given, log.name, failure));
  if (!file) {
    // Messages about a log that did not open use the name as the user typed it.
    log.name = given;
    log.error = "could not open " + failure;
    return log;
  }
  // Cleared so that a value left by an earlier call is not reported as the reason of a read error.
  // If it is still 0 after a failed scan, the message gives no reason.
  errno = 0;
  log.scan = scan_log(file.get(), rows, week_floor_ms);
  if (log.scan.read_failed)
    log.error =
        log.name + ": read error" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
  return log;
}

// Only 1 takes the singular: "1 point", but "0 points" and "2 points".
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Counts the rows held in the scan, so the scan must have been made with rows; without them it
// would say "0 points, 0 lines".
std::string what_was_added(const LogScan& scan) {
  return counted(scan.epochs.size(), "point", "points") + ", " +
         counted(scan.tracks.size(), "line", "lines");
}

// Says what became of a log in an archive; false when the archive failed.
bool report(std::ostream& err, const std::string& archive, const ReadLog& log,
            const AddResult& result) {
  err << "rawarch: " << archive << ": " << log.name;
  // There is no default case, so a compiler that checks switches over enums can point out an
  // outcome added later. The failed case leaves the switch for the message below it.
  switch (result.outcome) {
    case LogOutcome::added:
      err << " added (" << what_was_added(log.scan) << ")\n";
      return true;
    case LogOutcome::replaced:
      err << " replaced its earlier copy (" << what_was_added(log.scan) << ")\n";
      return true;
    case LogOutcome::unchanged:
      err << " is already there, unchanged\n";
      return true;
    case LogOutcome::failed:
      break;
  }
  err << " not added: " << result.error << "; the archive is as it was before it\n";
  return false;
}

// One run over a parsed command line. It keeps references only, so the line, the streams and the
// options must outlive it.
class Run {
 public:
  Run(const CommandLine& line, std::ostream& out, std::ostream& err, const RunOptions& options)
      : line_(line), out_(out), err_(err), options_(options) {}

  // Opens the shared archive before any log is read, so an archive that cannot be opened costs no
  // reading. The total row comes last, once run_in_order() has handed over the results.
  int go() {
    const bool rows = line_.mode != Mode::summary;
    if (line_.mode == Mode::into) {
      std::string error;
      archive_ = Archive::open(line_.archive, options_.archive, error);
      if (!archive_) {
        err_ << "rawarch: " << line_.archive << ": " << error << "\n";
        return 1;
      }
    }
    if (line_.mode == Mode::summary && !line_.json) out_ << summary_header();
    // 0 jobs means that -j was not given. The number of cores can itself be 0 where the system
    // cannot tell it, hence at least one.
    const unsigned jobs = line_.jobs != 0 ? line_.jobs : std::max(1u, options_.cores);
    // A summary's results are a few figures: its readers may run ahead of a slow log; an
    // archive's hold the log's rows, so no more are made than are being read.
    const std::size_t ahead = rows ? jobs : line_.logs.size();
    run_in_order<ReadLog>(
        line_.logs.size(), jobs, ahead,
        [this, rows](std::size_t i) {
          // An exception is turned into an ordinary failed result here, so take() reports it in
          // the log's turn and the remaining logs still go.
          try {
            return read_log(line_.logs[i], rows, line_.week_floor_ms);
          } catch (const std::exception& e) {  // out of memory on a huge log: that log fails
            return ReadLog{line_.logs[i], {}, line_.logs[i] + ": " + e.what()};
          }
        },
        [this](std::size_t, ReadLog& log) { return take(log); });
    if (line_.mode == Mode::summary && !line_.json) out_ << summary_total_row(total_);
    // Output may sit in the stream's buffer until now, so a write error may show only after the
    // flush; the stream is tested after it.
    out_.flush();
    if (!out_) {  // a full disk or a closed pipe: the summary is not all there
      err_ << "rawarch: could not write the summary to standard output\n";
      failed_ = true;
    }
    err_.flush();
    return failed_ ? 1 : 0;
  }

 private:
  // Returns false only when no further log should be taken. A log that could not be read sets
  // failed_ but returns true, so the others follow.
  bool take(ReadLog& log) {
    if (!log.error.empty()) {
      err_ << "rawarch: " << log.error << "\n";
      failed_ = true;
      return true;
    }
    switch (line_.mode) {
      case Mode::summary:
        // Added with --json as well, although only the table prints the total.
        total_.add(log.scan.figures);
        out_ << (line_.json ? summary_json(log.name, log.scan.figures)
                            : summary_row(log.name, log.scan.figures));
        return true;
      case Mode::gpkg:
        // Each log has an archive path of its own making, so a failure here does not stop the run.
        write_beside(log);
        return true;
      case Mode::into:
        if (is_the_archive(log, line_.archive)) return true;
        if (report(err_, line_.archive, log, archive_->add_log(log.name, log.scan))) return true;
        failed_ = true;
        return false;  // the archive cannot take more
      // Not reached in a normal run, because parse_command_line() refuses a line without a mode.
      case Mode::none:
        break;
    }
    return true;
  }

  // Builds the path from the name the log opened under: drive.LOG goes to drive.gpkg. The check
  // against the log itself comes before the open, since a log named drive.gpkg would otherwise be
  // opened as its own archive.
  void write_beside(const ReadLog& log) {
    const std::string path = with_extension(log.name, ".gpkg");
    if (is_the_archive(log, path)) return;
    std::string error;
    const std::unique_ptr<Archive> archive = Archive::open(path, options_.archive, error);
    if (!archive) {
      err_ << "rawarch: " << path << ": " << error << "\n";
      failed_ = true;
      return;
    }
    if (!report(err_, path, log, archive->add_log(log.name, log.scan))) failed_ = true;
  }

  // A log that is the archive itself (through any name or link) is not put into it.
  bool is_the_archive(const ReadLog& log, const std::string& archive) {
    std::error_code ec;
    // With an error code the call returns false instead of throwing, for instance when the archive
    // does not exist yet; the two then count as different files.
    if (!std::filesystem::equivalent(log.name, archive, ec) || ec) return false;
    err_ << "rawarch: " << log.name << ": is the archive itself; not added\n";
    failed_ = true;
    return true;
  }

  const CommandLine& line_;
  std::ostream& out_;
  std::ostream& err_;
  const RunOptions& options_;
  // Set only with --into and kept open for all logs; write_beside() opens one per log instead.
  std::unique_ptr<Archive> archive_;
  SummaryTotal total_;
  // Once set it is never cleared, so one failed log is enough for exit status 1.
  bool failed_ = false;
};

}  // namespace

// Written by hand beside kOptions: a new row there must be described here too.
std::string usage() {
  return "Usage: rawarch --summary [--json] [-j N] LOG...\n"
         "       rawarch --gpkg [-j N] LOG...\n"
         "       rawarch --into ARCHIVE.gpkg [-j N] LOG...\n"
         "Summarises raw receiver logs (times, epochs, fix shares, gaps, damage, frames\n"
         "by type), or archives their positions in GeoPackage files that GIS tools and\n"
         "databases open. A LOG without an extension that does not exist is tried as\n"
         "LOG.LOG and LOG.log. Options may stand anywhere; after -- every argument is\n"
         "a LOG.\n"
         "\n"
         "Options:\n"
         "  --summary        one row per log and a total row on standard output\n"
         "  --json           with --summary: one JSON object per log and line instead\n"
         "  --gpkg           archive each log in a GeoPackage beside it, LOG.gpkg (the\n"
         "                   extension of LOG replaced)\n"
         "  --into ARCHIVE   archive every log in the GeoPackage ARCHIVE, made when it\n"
         "                   is missing: a log already there is kept, one that changed\n"
         "                   (known by its file name) replaced, a new one appended\n"
         "  -j, --jobs N     read N logs at a time (default: the number of cores); the\n"
         "                   logs still enter the archive and the output in command-line\n"
         "                   order\n"
         "  --week-floor DATE\n"
         "                   a date before DATE (YYYY-MM-DD) is a week rollover of the\n"
         "                   receiver's 10-bit week count: moved forward by whole\n"
         "                   1024-week steps (default: dates as logged)\n"
         "  -h, --help       print this help and exit\n"
         "  --version        print the version and exit\n"
         "\n"
         "Files: reads each LOG; writes LOG.gpkg or ARCHIVE (SQLite, one transaction per\n"
         "log), waiting up to 30 s for another program that writes to it.\n"
         "Environment: rawarch reads no environment variables.\n"
         "Exit status: 0 every log was summarised or archived; 1 a log could not be read\n"
         "(the others still go) or an archive not written; 2 a refused command line.\n";
}

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  // Keeps the first reason only and ignores an empty one, so the result of apply() can be passed
  // in directly.
  auto refuse = [&line](std::string why) {
    if (!line.error && !why.empty()) line.error = std::move(why);
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as logs, as does
    // everything after "--".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      line.logs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // -jN, or the shared forms: --name=value, or the value as the next argument.
    const cli::OptionWord word =
        arg[1] != '-' && arg.size() > 2
            ? cli::OptionWord{arg.substr(0, 2), arg.substr(2), std::nullopt}
            : cli::read_option(args, i, [](std::string_view name) {
                // An unknown name counts as one without a value; the lookup below then refuses it.
                const Option* o = find_option(name);
                return o != nullptr && o->takes_value;
              });
    const Option* option = find_option(word.name);
    if (option == nullptr) {
      refuse("unknown option '" + arg + "'");
      continue;
    }
    // Catches a value given to a plain flag: "-h5" is split into "-h" and "5" and refused.
    if (word.refused || option->takes_value != word.value.has_value()) {
      refuse(word.refused.value_or("option '" + word.name + "' takes no value"));
      continue;
    }
    const std::optional<std::string>& value = word.value;
    refuse(option->apply(line, value.value_or("")));
  }
  // Returned before the checks below, so that --help alone is not refused for want of a mode or a
  // log.
  if (line.help || line.version) return line;
  if (line.mode == Mode::none) refuse("choose one of --summary, --gpkg and --into");
  if (line.json && line.mode != Mode::summary) refuse("--json goes with --summary");
  if (line.logs.empty()) refuse("no log named");
  return line;
}

int run_rawarch(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const RunOptions& options) {
  const CommandLine line = parse_command_line(args);
  // A status here ends the program before any log or archive is opened.
  if (const std::optional<int> status = cli::answer_parsed_line(
          "rawarch", usage(), line.help, line.version, line.error, out, err))
    return *status;
  return Run(line, out, err, options).go();
}

}  // namespace qx::rawarch
