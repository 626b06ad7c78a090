#include "rawconv_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert.h"
#include "log_file_names.h"
#include "output_file.h"
#include "program_info.h"
#include "progress.h"
#include "qx_version.h"

namespace qx::rawconv {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// A directory opens for reading here, but cannot be read: it counts as a name that does not open.
InputFile open_for_reading(const std::string& name) {
  InputFile file(std::fopen(name.c_str(), "rb"));
  std::error_code ec;
  if (file && std::filesystem::is_directory(name, ec)) file.reset();
  return file;
}

struct OpenedInput {
  InputFile file;
  std::string name;
};

std::optional<OpenedInput> open_input(const std::string& name) {
  for (const std::string& candidate : log_input_candidates(name)) {
    if (InputFile file = open_for_reading(candidate))
      return OpenedInput{std::move(file), candidate};
  }
  return std::nullopt;
}

// True when `output` names the input file itself (same device and inode), through any link.
bool is_same_file(const std::string& input, const std::string& output) {
  std::error_code ec;
  return std::filesystem::equivalent(input, output, ec) && !ec;
}

std::string read_name(std::istream& in, std::ostream& out) {
  out << "Enter raw data file: " << std::flush;
  std::string name;
  std::getline(in, name);
  if (!name.empty() && name.back() == '\r') name.pop_back();
  return name;
}

// The file name without its folders: the GPX track's name.
std::string base_name(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

void message(std::ostream& err, std::string_view text, const std::string& name) {
  err << text << name << "\a\n" << std::flush;
}

// The options rawconv knows. They may stand anywhere among the arguments; any other argument
// that starts with '-' is refused, so a log named "-X" is given as "./-X".
enum class Option { help, version, nmea, gpx };
struct OptionName {
  std::string_view name;
  Option option;
};
constexpr OptionName kOptions[] = {
    {"-h", Option::help},
    {"--help", Option::help},
    {"--version", Option::version},
    {"--nmea", Option::nmea},
    {"--gpx", Option::gpx},
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool nmea = false;  // also write NAME.nmea
  bool gpx = false;   // also write NAME.gpx
  std::optional<std::string> file;  // the first argument that is not an option
  std::optional<std::string> refused;  // the first argument that looks like an unknown option
};

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-') {
      if (!line.file) line.file = arg;  // the arguments after it are ignored
      continue;
    }
    const OptionName* known = nullptr;
    for (const OptionName& option : kOptions) {
      if (option.name == arg) known = &option;
    }
    if (known == nullptr) {
      if (!line.refused) line.refused = arg;
    } else {
      switch (known->option) {
        case Option::help: line.help = true; break;
        case Option::version: line.version = true; break;
        case Option::nmea: line.nmea = true; break;
        case Option::gpx: line.gpx = true; break;
      }
    }
  }
  return line;
}

}  // namespace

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
         "\n"
         "Files: reads FILE, writes FILE.OUT and FILE.PVT beside it, and FILE.nmea and\n"
         "FILE.gpx with their options, in the same pass (replaced if they exist).\n"
         "Environment: rawconv reads no environment variables.\n"
         "Exit status: 0 the whole log converted; 1 a file could not be opened, read or\n"
         "written; 2 an unknown option.\n";
}

int run_rawconv(std::span<const std::string> args, std::istream& in, std::ostream& out,
                std::ostream& err, const RunOptions& options) {
  const CommandLine line = parse_command_line(args);
  if (line.refused) {
    return cli::refuse_command_line("rawconv", "unknown option '" + *line.refused + "'", err);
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

  std::optional<OpenedInput> input = open_input(name);
  if (!input) {
    message(err, "Could not open input file ", log_input_failure_name(name));
    return 1;
  }

  const std::string report_name = with_extension(input->name, ".OUT");
  const std::string pvt_name = with_extension(input->name, ".PVT");
  std::vector<std::string> output_names = {report_name, pvt_name};
  if (line.nmea) output_names.push_back(with_extension(input->name, ".nmea"));
  if (line.gpx) output_names.push_back(with_extension(input->name, ".gpx"));
  // Opening an output truncates it: never let that destroy the input.
  for (const std::string& output : output_names) {
    if (is_same_file(input->name, output)) {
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
  OutputFile report;
  if (!open_output(report, report_name)) return 1;
  OutputFile pvt;
  if (!open_output(pvt, pvt_name)) return 1;
  // The exports, opened after the tables in the order of their names.
  OutputFile nmea_file;
  OutputFile gpx_file;
  Exports exports;
  if (line.nmea) {
    if (!open_output(nmea_file, with_extension(input->name, ".nmea"))) return 1;
    exports.nmea = &nmea_file;
  }
  if (line.gpx) {
    if (!open_output(gpx_file, with_extension(input->name, ".gpx"))) return 1;
    exports.gpx = &gpx_file;
    exports.track_name = base_name(input->name);
    exports.creator = "rawconv " + std::string(kVersion);
  }

  std::optional<ProgressLine> progress;
  if (options.error_stream_is_terminal) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(input->name, ec);
    if (!ec && size > options.progress_threshold) progress.emplace(err, size);
  }
  ProgressFn on_progress;
  if (progress)
    on_progress = [&progress](std::uint64_t bytes, std::uint64_t epochs) {
      progress->update(bytes, epochs);
    };

  const ConvertResult result =
      convert_log(input->file.get(), report, pvt, on_progress, exports);
  if (progress) progress->finish();

  int status = 0;
  if (result.read_failed) {
    message(err, "Could not read input file ", input->name);
    status = 1;
  }
  for (OutputFile* output : {&report, &pvt, exports.nmea, exports.gpx}) {
    if (output != nullptr && !output->close()) {
      message(err, "Could not write output file ", output->name());
      status = 1;
    }
  }
  return status;
}

}  // namespace qx::rawconv
