/*
 * Takes a command line through to a finished picture file and an exit status. The options are
 * parsed and checked against each other before any file is opened. The log is opened next, because
 * a time of day can only be resolved against the log's first UTC time. The picture is opened for
 * writing only when the times are accepted and it is known not to be the log itself. Then the log
 * is reduced to plot data, the page is drawn from it, and failures to read or write turn the
 * status into 1.
 */
#include "rawplot_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "log_file_names.h"
#include "program_info.h"
#include "progress.h"
#include "qx_version.h"
#include "week_rollover.h"

namespace qx::rawplot {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches fclose.
// The result of fclose is dropped here, which is why run_rawplot closes the picture itself.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A directory opens for reading here, but cannot be read: it counts as a name that does not open.
bool is_same_file(const std::string& a, const std::string& b) {
  // The files are compared by identity, so two spellings of one path or a link to the log are
  // recognised. The error_code overload does not throw for a missing file, and a picture that does
  // not exist yet simply counts as different.
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

void message(std::ostream& err, std::string_view text, const std::string& name) {
  err << text << name << "\a\n" << std::flush;
}

const char* option_of(PageFormat format) {
  switch (format) {
    case PageFormat::svg: return "--svg";
    case PageFormat::pdf: return "--pdf";
    case PageFormat::png: break;
  }
  return "--png";
}

// These strings serve twice: they name the default picture and they are what picture_format
// matches the extension of -o against.
const char* extension_of(PageFormat format) {
  switch (format) {
    case PageFormat::svg: return ".svg";
    case PageFormat::pdf: return ".pdf";
    case PageFormat::png: break;
  }
  return ".png";
}

bool parse_size(const std::string& text, int& width, int& height) {
  // %n stores how many characters were read but is not counted in the result, so a full match
  // returns 2. Comparing it with the length refuses trailing text: "800x600px" reads 7 of its 9
  // characters. The test of the first character refuses the leading blanks and signs that %d would
  // accept. An empty text fails the first test already.
  int w = 0, h = 0, used = 0;
  if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &used) != 2 ||
      static_cast<std::size_t>(used) != text.size() || text[0] < '0' || text[0] > '9')
    return false;
  // The caller's values are written only after the limits hold, so a refused size leaves them as
  // they were.
  if (w < kMinimumWidth || h < kMinimumHeight || w > kMaximumSide || h > kMaximumSide) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

// The size limits and defaults are written out in this text, not taken from the constants that
// parse_size and page_size use, so the two must be changed together.
std::string usage() {
  return "Usage: rawplot [OPTION]... FILE\n"
         "Draws the raw receiver log FILE as one page of pictures: the ground track\n"
         "around the mean position, the satellites' tracks on the sky, and over one UTC\n"
         "time axis the altitude, speed and course, the satellites in the fix, tracked\n"
         "and above the mask, PDOP/HDOP/VDOP, the signal of each channel, the error\n"
         "estimate and the fix kind, under a header with the times, the epochs and the\n"
         "gaps in time. The page is written as FILE.png (the extension\n"
         "of FILE replaced), .svg or .pdf. A FILE without an extension that does not\n"
         "exist is tried as FILE.LOG and FILE.log. Options may stand anywhere; a FILE\n"
         "whose name starts with '-' is given as ./-NAME.\n"
         "\n"
         "Options:\n"
         "  -h, --help       print this help and exit\n"
         "  --version        print the version and exit\n"
         "  -o, --output PICTURE\n"
         "                   write the page to PICTURE; its extension .png, .svg or\n"
         "                   .pdf (none: the format option's, or PNG) is the format\n"
         "  --png            write a PNG image (the default)\n"
         "  --svg            write an SVG drawing\n"
         "  --pdf            write a PDF page\n"
         "  --size WxH       a PNG or SVG page in pixels, 640x480 to 4000x4000\n"
         "                   (default 1600x1000)\n"
         "  --page PAPER     a PDF page on A4 (the default), A3 or letter, landscape\n"
         "  --from TIME      draw the epochs from this UTC time on\n"
         "  --to TIME        draw the epochs up to this UTC time\n"
         "                   TIME is 2026-03-01T12:00:00Z (seconds and Z optional) or a\n"
         "                   time of day such as 12:00 or 23:59:30: its first time at or\n"
         "                   after the start of the log (for --to, after the --from time)\n"
         "  --week-floor DATE\n"
         "                   a date before DATE (YYYY-MM-DD) is a week rollover of the\n"
         "                   receiver's 10-bit week count: moved forward by whole\n"
         "                   1024-week steps (default: dates as logged)\n"
         "\n"
         "Files: reads FILE (a file, read three times: not a pipe); writes FILE.png,\n"
         "FILE.svg or FILE.pdf beside it, or PICTURE (replaced if it exists).\n"
         "Environment: rawplot reads no environment variables.\n"
         "Exit status: 0 the page was written (also for a log without epochs: the page\n"
         "says so); 1 a file could not be opened, read or written; 2 a refused command\n"
         "line.\n";
}

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  // Parsing goes on after a refusal, but only the first reason is kept and reported.
  auto refuse = [&line](std::string why) {
    if (!line.error) line.error = std::move(why);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument counts as a file name here, while a lone "-" goes on to the option reader.
    if (arg.empty() || arg[0] != '-') {
      if (!line.log) line.log = arg;  // the arguments after it are ignored
      continue;
    }
    // The lambda names the options that take a value. The branches below dereference the value
    // without a test, so a new option with a value must be added to this list as well.
    const cli::OptionWord word = cli::read_option(args, i, [](std::string_view name) {
      return name == "-o" || name == "--output" || name == "--size" || name == "--page" ||
             name == "--from" || name == "--to" || name == "--week-floor";
    });
    if (word.refused) {
      refuse(*word.refused);
      continue;
    }
    const std::string& name = word.name;
    const std::optional<std::string>& value = word.value;
    if (name == "-h" || name == "--help")
      line.help = true;
    else if (name == "--version")
      line.version = true;
    else if (name == "--png")
      line.format = PageFormat::png;
    else if (name == "--svg")
      line.format = PageFormat::svg;
    else if (name == "--pdf")
      line.format = PageFormat::pdf;
    else if (name == "-o" || name == "--output")
      line.output = *value;
    else if (name == "--from")
      line.from = *value;
    else if (name == "--to")
      line.to = *value;
    else if (name == "--week-floor")
      line.week_floor = *value;
    else if (name == "--size") {
      if (!parse_size(*value, line.width, line.height))
        refuse("bad size '" + *value + "' (WIDTHxHEIGHT, 640x480 to 4000x4000)");
    } else if (name == "--page") {
      // The assignment inside the condition stores the paper and tests it in one step.
      if (!(line.paper = paper_size(*value)))
        refuse("bad page size '" + *value + "' (A4, A3 or letter)");
    } else {
      refuse("unknown option '" + arg + "'");
    }
  }
  if (!line.error && !line.help && !line.version && !line.log) refuse("no log named");
  if (!line.error && !line.help && !line.version) {
    std::string why;
    // This is a trial run of both checks, whose results are dropped. run_rawplot calls them again
    // with the same line and dereferences the results without a test, so neither may come to
    // depend on anything but the line and the format.
    const std::optional<PageFormat> format = picture_format(line, why);
    if (!format || !page_size(line, *format, why)) refuse(why);
  }
  return line;
}

std::optional<TimeSelection> time_selection(const CommandLine& line, std::FILE* log,
                                            std::string& error) {
  TimeSelection selection;
  // The week floor is parsed before the times because first_utc needs it to date the start of the
  // log.
  if (line.week_floor && !(selection.week_floor_ms = parse_week_floor(*line.week_floor))) {
    error = "bad date '" + *line.week_floor + "' for --week-floor (YYYY-MM-DD, from 1980 on)";
    return std::nullopt;
  }
  std::optional<TimeArgument> from, to;
  if (line.from && !(from = parse_time_argument(*line.from))) {
    error = "bad time '" + *line.from + "' for --from";
    return std::nullopt;
  }
  if (line.to && !(to = parse_time_argument(*line.to))) {
    error = "bad time '" + *line.to + "' for --to";
    return std::nullopt;
  }
  std::optional<UtcSeconds> start;
  // The log is searched for its first time only when a time of day was given; full dates do not
  // need it.
  if ((from && from->time_of_day) || (to && to->time_of_day)) start = first_utc(log, selection.week_floor_ms);
  if (from) selection.from = from->resolve(start.value_or(0));
  // --from must be resolved first, as it is the base for --to. With a log that starts at 10:00,
  // --from 23:00 and --to 01:00 give 23:00 that day and 01:00 on the next. Without --from the base
  // is the start of the log, or 0 when that is not known.
  if (to) selection.to = to->resolve(selection.from.value_or(start.value_or(0)));
  return selection;
}

std::optional<PageFormat> picture_format(const CommandLine& line, std::string& error) {
  // Without -o, or with a name that has no extension, there is nothing to contradict the format
  // option.
  if (!line.output || !extension_dot(*line.output)) return line.format.value_or(PageFormat::png);
  const std::string ext = lower_extension(*line.output);
  std::optional<PageFormat> named;
  for (const PageFormat f : {PageFormat::png, PageFormat::svg, PageFormat::pdf}) {
    // The extension comes without its dot, so the dot is put back to compare it with extension_of.
    if ("." + ext == extension_of(f)) named = f;
  }
  if (!named) {
    error = "unknown picture extension in '" + *line.output + "' (.png, .svg or .pdf)";
    return std::nullopt;
  }
  // "-o track.svg --pdf" is refused here, while "-o track.svg --svg" passes.
  if (line.format && *line.format != *named) {
    error = "the extension of '" + *line.output + "' does not agree with " +
            option_of(*line.format);
    return std::nullopt;
  }
  return named;
}

std::optional<PageSize> page_size(const CommandLine& line, PageFormat format, std::string& error) {
  if (format == PageFormat::pdf) {
    // A width of 0 means that --size was not given, since parse_size stores only sizes within its
    // limits.
    if (line.width > 0) {
      error = "a PDF page takes --page, not --size";
      return std::nullopt;
    }
    const PaperSize paper = line.paper.value_or(kA4);
    return PageSize{paper.width, paper.height};
  }
  if (line.paper) {
    error = "--page is for PDF pages; PNG and SVG take --size";
    return std::nullopt;
  }
  return PageSize{static_cast<double>(line.width > 0 ? line.width : kDefaultWidth),
                  static_cast<double>(line.height > 0 ? line.height : kDefaultHeight)};
}

int run_rawplot(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const RunOptions& options) {
  const CommandLine line = parse_command_line(args);
  // A status ends the run before any file is touched. Past this point the line was not refused,
  // and since parse_command_line refuses a line without a log, *line.log can be dereferenced
  // below.
  if (const std::optional<int> status = cli::answer_parsed_line(
          "rawplot", usage(), line.help, line.version, line.error, out, err))
    return *status;

  std::string log_name;
  std::string failure;
  // From here on log_name is used instead of *line.log, because a name without an extension may
  // have been opened as FILE.LOG or FILE.log. The default picture name is built from it too.
  File log(open_log_input(*line.log, log_name, failure));
  if (!log) {
    message(err, "Could not open input file ", failure);
    return 1;
  }
  std::string unused;
  const PageFormat format = *picture_format(line, unused);  // agreed when the line was read
  const PageSize size = *page_size(line, format, unused);
  const std::string picture =
      line.output ? *line.output : with_extension(log_name, extension_of(format));

  std::string refused;
  const std::optional<TimeSelection> selection = time_selection(line, log.get(), refused);
  if (!selection) {
    // The log is open by now, but a bad time or date is still answered as a refused command line,
    // and no picture has been created or truncated yet.
    return cli::refuse_command_line("rawplot", refused, err);
  }
  // Opening the picture truncates it: never let that destroy the log.
  if (is_same_file(log_name, picture)) {
    message(err, "Could not open output file ", picture);
    return 1;
  }
  File page(std::fopen(picture.c_str(), "wb"));
  if (!page) {
    message(err, "Could not open output file ", picture);
    return 1;
  }

  const PageLayout layout = page_layout(size.width, size.height);
  std::unique_ptr<ProgressLine> progress;
  if (options.error_stream_is_terminal) {
    std::error_code ec;
    // Inside this block the name means the log's length in bytes and hides the page size above. A
    // log of exactly the threshold, or one whose length cannot be found, gets no progress line.
    const std::uintmax_t size = std::filesystem::file_size(log_name, ec);
    if (!ec && size > options.progress_threshold) progress = std::make_unique<ProgressLine>(err);
  }
  PlotProgress on_progress;
  // When there is no progress line the function stays empty, which read_plot_data tests for before
  // it reports.
  if (progress) on_progress = [&progress](double fraction) { progress->update(fraction); };
  const PlotData data =
      read_plot_data(log.get(), *selection, data_shape(layout, format), on_progress);
  // The line is wiped before the messages below, which go to the same stream.
  if (progress) progress->finish();

  int status = 0;
  // A failed read sets the status but does not end the run: the page is still written from what
  // had been gathered.
  if (data.read_failed) {
    message(err, "Could not read input file ", log_name);
    status = 1;
  } else if (data.summary.walk.frames == 0) {
    // Not an error (an empty log is a log), but a page that says "No epochs" of a file that
    // was never a raw log should not be the only word about it.
    err << log_name << ": no receiver frames found\n" << std::flush;
  }
  const PageText text{log_name, "rawplot " + std::string(kVersion), *selection};
  const bool written = write_page(page.get(), format, layout, data, text);
  // release() hands the file over, so that the unique_ptr does not close it a second time. The
  // result counts because buffered data may be written out only at the close, where a full disk
  // can first show. The file is closed even when write_page has failed.
  const bool closed = std::fclose(page.release()) == 0;
  if (!written || !closed) {
    message(err, "Could not write output file ", picture);
    status = 1;
  }
  return status;
}

}  // namespace qx::rawplot
