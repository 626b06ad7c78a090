/*
 * Runs the converter from arguments to exit status. The arguments are parsed in full first, and
 * help, version or a refusal ends the run before a file is touched. Then the input is opened, the
 * output names are derived from the name that opened, and they are compared with the input before
 * the first output is truncated. convert_log() makes one pass over the input and fills the
 * buffered tables and exports, reporting progress through a callback. Closing the outputs comes
 * last and can still change the exit status, since buffered text may reach the disk only then.
 */
#include "rawconv_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "gps_time.h"
#include "log_file_names.h"
#include "output_file.h"
#include "program_info.h"
#include "progress.h"
#include "qx_version.h"
#include "week_rollover.h"

namespace qx::rawconv {

namespace {

// The result of fclose() is dropped, which loses nothing for a file that is only read. unique_ptr
// does not call this for a null pointer.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// `name` is the name that opened, which can differ from the one given; outputs and messages are
// built from it.
struct OpenedInput {
  InputFile file;
  std::string name;
};

// True when `output` names the input file itself (same device and inode), through any link.
bool is_same_file(const std::string& input, const std::string& output) {
  // The error_code overload keeps an output that does not exist yet, the usual case on a first
  // run, from throwing; an error counts as "not the same file".
  std::error_code ec;
  return std::filesystem::equivalent(input, output, ec) && !ec;
}

std::string read_name(std::istream& in, std::ostream& out) {
  // Flushed by hand because the prompt has no line end and must be seen before the read blocks.
  out << "Enter raw data file: " << std::flush;
  std::string name;
  // At the end of input the name stays empty and is passed on like any other.
  std::getline(in, name);
  // A line that ended in CR LF keeps its CR after getline(), and the CR would become part of the
  // file name.
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

// The file name without its folders: the GPX track's name.
std::string base_name(const std::string& path) {
  // Both separators count: "logs\day/a.log" gives "a.log". A name without one is returned whole.
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// -v: "NAME: N epochs, FIRST to LAST, N gaps, N bytes skipped" (UTC times in ISO 8601).
void say_summary(std::ostream& out, const std::string& name, const ConvertResult& result,
                 const LogSpan& span) {
  out << name << ": " << result.epochs << (result.epochs == 1 ? " epoch, " : " epochs, ");
  // Testing first_ms is enough for both, as the conversion sets last_ms whenever it has set
  // first_ms.
  if (span.first_ms)
    out << format_iso8601_utc(*span.first_ms) << " to " << format_iso8601_utc(*span.last_ms);
  else
    out << "no UTC time";
  // Bytes outside valid frames: 1000 read with 940 in frames gives 60 skipped.
  out << ", " << span.gaps << (span.gaps == 1 ? " gap, " : " gaps, ")
      << result.bytes_read - result.frame_bytes << " bytes skipped\n" << std::flush;
}

// Ends with the terminal bell and a flush, so the message shows at once.
void message(std::ostream& err, std::string_view text, const std::string& name) {
  err << text << name << "\a\n" << std::flush;
}

// The options rawconv knows. They may stand anywhere among the arguments; any other argument
// that starts with '-' is refused, so a log named "-X" is given as "./-X".
enum class Option { help, version, nmea, gpx, verbose, week_floor };
struct OptionName {
  std::string_view name;
  Option option;
};
// Several spellings may share one Option; the parser compares whole names, so abbreviations and
// joined short options are not known.
constexpr OptionName kOptions[] = {
    {"-h", Option::help},
    {"--help", Option::help},
    {"--version", Option::version},
    {"--nmea", Option::nmea},
    {"--gpx", Option::gpx},
    {"-v", Option::verbose},
    {"--verbose", Option::verbose},
    {"--week-floor", Option::week_floor},
};

// Parsing goes on past a problem and keeps the first of each kind; run_rawconv() decides which one
// counts.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool nmea = false;  // also write NAME.nmea
  bool gpx = false;   // also write NAME.gpx
  bool verbose = false;  // one line about the log on standard output
  std::optional<std::string> file;  // the first argument that is not an option
  std::optional<std::string> refused;  // the first argument that looks like an unknown option
  std::optional<std::int64_t> week_floor_ms;  // the exports' week-rollover floor
  std::optional<std::string> fault;  // an option with a missing or bad value, said as is
};

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // An empty argument counts as a file name, which also protects arg[0]. A lone "-" goes on to
    // the option lookup and is refused.
    if (arg.empty() || arg[0] != '-') {
      if (!line.file) line.file = arg;  // the arguments after it are ignored
      continue;
    }
    std::optional<std::string> value;  // --week-floor=DATE
    // "--week-floor=2020-01-01" splits into the name and "2020-01-01". An argument with a single
    // dash is not split, so "-v=1" matches no option.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const OptionName* known = nullptr;
    for (const OptionName& option : kOptions) {
      // A value given with "=" is accepted for --week-floor alone: "--gpx=x" finds no match and is
      // refused.
      if (option.name == arg && (!value || option.option == Option::week_floor)) known = &option;
    }
    if (known == nullptr) {
      // Uses args[i], not `arg`, which has lost its "=value" part by now.
      if (!line.refused) line.refused = args[i];
    } else {
      switch (known->option) {
        case Option::help: line.help = true; break;
        case Option::version: line.version = true; break;
        case Option::nmea: line.nmea = true; break;
        case Option::gpx: line.gpx = true; break;
        case Option::verbose: line.verbose = true; break;
        case Option::week_floor:
          // Takes the next argument even if it starts with '-', and ++i keeps the loop from
          // reading it again. "--week-floor=" has an empty value, not a missing one, so it goes to
          // the date parser.
          if (!value && i + 1 < args.size()) value = args[++i];
          if (!value) {
            if (!line.fault) line.fault = "--week-floor needs a date";
          } else if (const auto floor = parse_week_floor(*value)) {
            // The last good date wins when the option is repeated, but a fault found earlier
            // stays.
            line.week_floor_ms = floor;
          } else if (!line.fault) {
            line.fault = "--week-floor takes a date YYYY-MM-DD from 1980 on, not '" + *value + "'";
          }
          break;
      }
    }
  }
  return line;
}

}  // namespace

// Fixed text: a change to kOptions, the output names or the exit statuses has to be made here by
// hand too.
std::string usage() {
  return "Usage: rawconv [OPTION]... [FILE]\n"
         "Converts the raw receiver log FILE into two text tables: FILE.OUT, one report\n"
         "line per epoch (time, position, velocity, channels, fix, DOPs, error), and\n"
         "FILE.PVT (time, position, velocity). An extension of FILE is replaced. A FILE\n"
         "without an extension that does not exist is tried as FILE.LOG and FILE.log.\n"
         "Without FILE the name is asked for on standard input. Options may stand\n"
         "anywhere; other arguments after FILE are ignored; a FILE whose name starts with\n"
         "'-' is given as ./-NAME.\n"
         "\n"
         "Options:\n"
         "  -h, --help    print this help and exit\n"
         "  --version     print the version and exit\n"
         "  --nmea        also write FILE.nmea: the epochs as NMEA 0183 sentences\n"
         "  --gpx         also write FILE.gpx: epochs with a position as a GPX 1.1 track\n"
         "  -v, --verbose print one line about the log: its epochs, their UTC span, the\n"
         "                gaps in time and the bytes skipped\n"
         "  --week-floor DATE\n"
         "                in the exports, a date before DATE (YYYY-MM-DD) is taken\n"
         "                for a rollover of the receiver's 10-bit week count and\n"
         "                moved forward by whole 1024-week steps; the tables keep\n"
         "                the dates as logged\n"
         "\n"
         "Files: reads FILE, writes FILE.OUT and FILE.PVT beside it, and FILE.nmea and\n"
         "FILE.gpx with their options, in the same pass (replaced if they exist).\n"
         "Environment: rawconv reads no environment variables.\n"
         "Exit status: 0 the whole log converted (also one without frames, which is said\n"
         "on standard error); 1 a file could not be opened, read or written; 2 an unknown\n"
         "option or a bad --week-floor.\n";
}

int run_rawconv(std::span<const std::string> args, std::istream& in, std::ostream& out,
                std::ostream& err, const RunOptions& options) {
  const CommandLine line = parse_command_line(args);
  if (line.refused) {
    return cli::refuse_command_line("rawconv", "unknown option '" + *line.refused + "'", err);
  }
  // Help and version win over a bad date, but not over an unknown option, which was refused above.
  if (line.fault && !line.help && !line.version) {
    return cli::refuse_command_line("rawconv", *line.fault, err);
  }
  if (line.help) {
    out << usage() << std::flush;
    return 0;
  }
  if (line.version) {
    out << cli::version_text("rawconv") << std::flush;
    return 0;
  }
  const std::string name = line.file ? *line.file : read_name(in, out);

  OpenedInput input;
  std::string failure;
  // Fills in the name that opened, or in `failure` the name to report.
  input.file.reset(open_log_input(name, input.name, failure));
  if (!input.file) {
    message(err, "Could not open input file ", failure);
    return 1;
  }

  // Built from the opened name, not the typed one, so the outputs land beside the file that was
  // really read.
  const std::string report_name = with_extension(input.name, ".OUT");
  const std::string pvt_name = with_extension(input.name, ".PVT");
  std::vector<std::string> output_names = {report_name, pvt_name};
  if (line.nmea) output_names.push_back(with_extension(input.name, ".nmea"));
  if (line.gpx) output_names.push_back(with_extension(input.name, ".gpx"));
  // Opening an output truncates it: never let that destroy the input.
  for (const std::string& output : output_names) {
    // A log that is itself named "a.OUT" meets its own report name here. The whole list is checked
    // before the first open, so a refusal leaves every output untouched.
    if (is_same_file(input.name, output)) {
      message(err, "Could not open output file ", output);
      return 1;
    }
  }
  // The first output that does not open ends the run, naming it.
  const auto open_output = [&err](OutputFile& file, const std::string& output) {
    if (file.open(output)) return true;
    message(err, "Could not open output file ", output);
    return false;
  };
  // An early return from here on leaves the outputs opened so far created but empty.
  OutputFile report;
  if (!open_output(report, report_name)) return 1;
  OutputFile pvt;
  if (!open_output(pvt, pvt_name)) return 1;
  // The exports, opened after the tables in the order of their names.
  OutputFile nmea_file;
  // Declared outside the option blocks because `exports` keeps pointers to both files until the
  // closing loop.
  OutputFile gpx_file;
  Exports exports;
  if (line.nmea) {
    if (!open_output(nmea_file, with_extension(input.name, ".nmea"))) return 1;
    exports.nmea = &nmea_file;
  }
  if (line.gpx) {
    if (!open_output(gpx_file, with_extension(input.name, ".gpx"))) return 1;
    exports.gpx = &gpx_file;
    exports.track_name = base_name(input.name);
    exports.creator = "rawconv " + std::string(kVersion);
  }
  exports.week_floor_ms = line.week_floor_ms;

  // Shown only on a terminal and for an input above the threshold; if the size cannot be read
  // there is no line, and the conversion runs all the same.
  std::optional<ProgressLine> progress;
  if (options.error_stream_is_terminal) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(input.name, ec);
    if (!ec && size > options.progress_threshold) progress.emplace(err, size);
  }
  ProgressFn on_progress;
  // Without a progress line the function stays empty, and convert_log() tests for that before
  // calling it.
  if (progress)
    on_progress = [&progress](std::uint64_t bytes, std::uint64_t epochs) {
      progress->update(bytes, epochs);
    };

  LogSpan span;
  // A null span spares the conversion the work of the UTC facts when no export needs them either.
  const ConvertResult result = convert_log(input.file.get(), report, pvt, on_progress, exports,
                                           line.verbose ? &span : nullptr);
  // Wiped before the messages below, which go to the same stream.
  if (progress) progress->finish();
  // Not an error (an empty log is a log), but a file that was never a raw log should not pass
  // in silence with empty tables.
  if (result.frames == 0 && !result.read_failed)
    err << input.name << ": no receiver frames found\n" << std::flush;
  if (line.verbose) say_summary(out, input.name, result, span);

  int status = 0;
  // A read failure does not skip the closing loop, so the lines converted before it are still
  // written out.
  if (result.read_failed) {
    message(err, "Could not read input file ", input.name);
    status = 1;
  }
  // close() flushes the last buffer, so a full disk may show only here. The loop goes on after a
  // failure, so each file that failed is named; exports not asked for are null.
  for (OutputFile* output : {&report, &pvt, exports.nmea, exports.gpx}) {
    if (output != nullptr && !output->close()) {
      message(err, "Could not write output file ", output->name());
      status = 1;
    }
  }
  return status;
}

}  // namespace qx::rawconv
