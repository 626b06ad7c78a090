/*
 * Turns the command line into a filled Options value, or into an exit code when there is nothing
 * to run. CLI11 stores most values directly and checks their ranges one by one; the start time and
 * the rates arrive as text and are converted after the parse. Rules that involve several options
 * are tested last. All refusals are thrown as CLI11 parse errors, so a single handler reports
 * them, and help and version requests travel as exceptions too.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include <memory>
#include <ostream>

#include "gps_time.h"
#include "messages.h"
#include "program_info.h"

namespace qx::rxsim {

namespace {

const char* const kDescription =
    "rxsim: a QX-770 receiver on a serial line, without the hardware.\n"
    "Live: creates a pseudo-terminal (or opens --device), prints the path a host\n"
    "opens, and plays the receiver: messages 81-84 at the setup's rates, 85/86 on\n"
    "request, the 0x01 announcement after a restart or a setup change, every host\n"
    "command obeyed. Output is paced at the line rate of --baud (about baud/10 bytes\n"
    "a second).\n"
    "Replay: --replay FILE sends the frames of a raw log at the pace they were\n"
    "recorded.\n"
    "Synthesis: --write-log FILE --epochs N writes a raw log without a line.";

// Options shown in their plain form ("--almanac FILE"): the ranges, needs and exclusions that
// the checks add by themselves are in the descriptions instead. Descriptions are wrapped so the
// help fits its columns.
class PlainFormatter final : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override {
    // Wraps to the width left beside the option column, so a change of column_width in
    // parse_options moves the wrapping with it.
    return cli::wrap_words(CLI::Formatter::make_option_desc(option),
                           cli::kHelpColumns - column_width_);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_type_size() == 0) return {};  // a flag
    // CLI11 appends the text of a check to the type name after a colon; cutting there turns
    // "DEG:..." into "DEG". Without a colon, find gives npos and the whole name stays.
    const std::string name = option->get_type_name();
    return " " + name.substr(0, name.find(':'));
  }
};

}  // namespace

// Accepts exactly four decimal numbers with single commas between them, without spaces or signs.
// "1,1,1,5" gives {1, 1, 1, 5}, "1,1,1" fails at the missing third comma, and "1,,1,5" fails
// because a number has no digits.
std::optional<std::array<std::uint8_t, 4>> parse_rates(const std::string& text) {
  std::array<std::uint8_t, 4> rates{};
  std::size_t i = 0;
  for (std::size_t k = 0; k < rates.size(); ++k) {
    if (k > 0) {
      if (i >= text.size() || text[i] != ',') return std::nullopt;
      ++i;
    }
    const std::size_t start = i;
    unsigned value = 0;
    // Stopping after three digits keeps the value at 999 or less, so the sum can't overflow
    // whatever the length of the text.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++i;
    }
    // A digit still waiting means a number of four or more digits, so "0001" is refused even
    // though its value would fit. "256" fails on its value.
    if (i == start || value > 255 || (i < text.size() && text[i] >= '0' && text[i] <= '9')) {
      return std::nullopt;
    }
    rates[k] = static_cast<std::uint8_t>(value);
  }
  // Refuses anything after the fourth number, such as a fifth interval or a trailing comma.
  if (i != text.size()) return std::nullopt;
  return rates;
}

ParseResult parse_options(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  // CLI11 keeps references to the members of `o` and to the text variables below, so they have to
  // live until the parse is over.
  Options o;
  CLI::App app{kDescription, "rxsim"};
  app.formatter(std::make_shared<PlainFormatter>());
  // Has to follow the call that installs the formatter, because the width is stored in the
  // formatter object.
  app.get_formatter()->column_width(26);
  app.footer(
      "Examples:\n"
      "  rxsim --link ./com1 &    then  QX770_COM1=./com1 datadisp\n"
      "  rxsim --link ./com1 --time 2026-03-01T12:00:00Z --speed 25 --heading 90\n"
      "  rxsim --link ./com1 --corrupt 0.001 --garbage 0.05 --hangup-after 30\n"
      "  rxsim --link ./com1 --replay raw0.log --pace 2\n"
      "  rxsim --link ./com1 --latency 0.25    (each second 250 ms late)\n"
      "  rxsim --write-log test.log --epochs 600 --drop 0.01\n"
      "Stopping: Ctrl-C, SIGTERM or SIGHUP ends it cleanly (the link removed); one\n"
      "started with & in a shell stops with  kill %1  (or  kill PID  with the PID that\n"
      "jobs -l  shows).\n"
      "Files: --almanac FILE (default: the sample almanac installed with the tools) and\n"
      "--replay FILE are read, --write-log FILE is written, --link PATH is made and\n"
      "removed again.\n"
      "Environment: rxsim reads no environment variables.\n"
      "Exit status: 0 done (or stopped by a signal), 1 a file or the line failed,\n"
      "2 bad options.");

  // The defaults named in these descriptions are plain text. They don't follow the initial values
  // in Options, so a change to one needs the same change to the other.
  app.add_option("--lat", o.latitude_deg, "start latitude, degrees north, -89.9 to 89.9 (default 37.752)")->type_name("DEG")
      ->check(CLI::Range(-89.9, 89.9))->group("Position and time");
  app.add_option("--lon", o.longitude_deg, "start longitude, degrees east, -180 to 180 (default -122.5)")->type_name("DEG")
      ->check(CLI::Range(-180.0, 180.0))->group("Position and time");
  app.add_option("--alt", o.altitude_m, "start height above the ellipsoid, metres, -1000 to 100000 (default 10)")->type_name("M")
      ->check(CLI::Range(-1000.0, 100000.0))->group("Position and time");
  // 3000 is only the outer bound. What the velocity fields carry depends on heading, units and
  // format, and is tested after the parse.
  app.add_option("--speed", o.speed_mps, "speed along a great circle, m/s, 0 to 3000, at most what the velocity fields carry (3276.7 km/h: 910.2) (default 0)")->type_name("M/S")
      ->check(CLI::Range(0.0, 3000.0))->group("Position and time");
  app.add_option("--heading", o.heading_deg, "initial true heading, degrees, 0 to 360 (default 0)")->type_name("DEG")
      ->check(CLI::Range(0.0, 360.0))->group("Position and time");
  app.add_option("--declination", o.declination_deg,
                 "magnetic declination for magnetic headings, degrees east, -180 to 180 (default 0)")->type_name("DEG")
      ->check(CLI::Range(-180.0, 180.0))->group("Position and time");
  // Kept as text because parse_iso8601_utc does the conversion; a failure there is reported with
  // the text the user typed.
  std::string time_text;
  app.add_option("--time", time_text,
                 "start time, ISO 8601 UTC such as 2026-03-01T12:00:00Z (default: system clock)")->type_name("ISO8601")
      ->group("Position and time");
  std::string rates_text;
  app.add_option("--rates", rates_text,
                 "seconds between messages 81, 82, 83 and 84, each 0..255, 0 = not sent "
                 "(default 1,1,1,5)")->type_name("R81,R82,R83,R84")->group("Position and time");
  app.add_option("--almanac", o.almanac, "almanac frame file, such as a saved 1032.alm (default: the sample almanac)")->type_name("FILE")
      ->group("Position and time");

  // The same eight rates appear in speed_for() in line.cpp, where an unlisted one falls back to
  // 9600; a new rate has to be added in both places.
  app.add_option("--baud", o.baud, "line speed: 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200; output is paced to it (default 9600)")->type_name("BAUD")
      ->check(CLI::IsMember({1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}))
      ->group("Line");
  // The pointer is kept so that --device can name this option as excluded: a symlink is made just
  // for a new pty.
  auto* link = app.add_option("--link", o.link, "keep a symlink to the pty here (removed on exit; an existing file that is not a link is never replaced)")->type_name("PATH")
                   ->group("Line");
  app.add_option("--device", o.device, "use this serial device instead of a new pty (not with --link)")->type_name("PATH")
      ->excludes(link)->group("Line");
  // The range lets 0 through because replay gives it a meaning. A check on one option can't see
  // --replay, so a live pace of 0 is refused further down.
  app.add_option("--pace", o.pace,
                 "time runs X times as fast (live, 0 < X <= 1000) or the log is sent X times as fast "
                 "(replay; 0 = as fast as the line allows) (default 1)")->type_name("X")
      ->check(CLI::Range(0.0, 1000.0))->group("Line");
  // The pointer is kept for count() below, which tells a typed 0 from the default 0.
  auto* latency = app.add_option("--latency", o.latency_s,
                 "live on the system clock: each second's first frame starts SECONDS after the host "
                 "clock's whole second, 0 to 0.9 (default 0)")->type_name("SECONDS")
      ->check(CLI::Range(0.0, 0.9))->group("Line");

  auto* replay = app.add_option("--replay", o.replay, "send the frames of this raw log, then exit")->type_name("FILE")
                     ->group("Replay and logs");
  app.add_flag("--loop", o.loop, "with --replay: start again at the end")->needs(replay)
      ->group("Replay and logs");
  // Excluding --replay matters to run() in main.cpp: it fills in the receiver configuration only
  // when no log is replayed, and synthesis needs that configuration.
  auto* write_log = app.add_option("--write-log", o.write_log,
                                   "write a raw log of --epochs epochs to FILE (no line) and exit; FILE is written as given, "
                                   "a link followed, a device or pipe written onto")->type_name("FILE")
                        ->excludes(replay)->group("Replay and logs");
  app.add_option("--epochs", o.epochs, "epochs for --write-log, 1 to 10000000 (default 60)")
      ->check(CLI::Range(std::int64_t{1}, std::int64_t{10000000}))->needs(write_log)->type_name("N")->group("Replay and logs");

  app.add_option("--corrupt", o.faults.corrupt, "probability of a bit error per byte, 0 to 1 (default 0)")->type_name("RATE")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  app.add_option("--garbage", o.faults.garbage, "probability of stray bytes before a frame, 0 to 1 (default 0)")->type_name("RATE")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  app.add_option("--drop", o.faults.drop, "probability that a frame is cut short, 0 to 1 (default 0)")->type_name("RATE")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  // Must be above 0, since run() reads 0 as no hang-up. The exclusions match the one place that
  // uses the value, the live session.
  app.add_option("--hangup-after", o.hangup_after_s,
                 "close the line after SECONDS (> 0, live only); a new pty (the link re-pointed) or "
                 "the device reopened a second later")->type_name("SECONDS")
      ->check(CLI::PositiveNumber)->excludes(write_log)->excludes(replay)->group("Faults");
  app.add_option("--seed", o.faults.seed, "seed of the fault generator (default 1)")->type_name("N")
      ->group("Faults");
  app.set_version_flag("--version", [] { return cli::version_text("rxsim"); },
                       "print the version and exit");
  app.add_flag("-v,--verbose", o.verbose, "note received commands and events (a hang-up, the new pty path) on stderr");

  // CLI11's parse of a vector takes the arguments from the back, so they go in reversed; in plain
  // order "--lat 10" would be read as "10 --lat".
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    if (!time_text.empty()) {
      o.start_utc_ms = parse_iso8601_utc(time_text);
      if (!o.start_utc_ms) {
        throw CLI::ValidationError("--time", "'" + time_text +
                                                 "' is not an ISO 8601 UTC time such as "
                                                 "2026-03-01T12:00:00Z");
      }
    }
    // The count catches an explicitly empty value, which is then refused by parse_rates instead of
    // quietly leaving the default rates.
    if (!rates_text.empty() || app.count("--rates") > 0) {
      const auto rates = parse_rates(rates_text);
      if (!rates) {
        throw CLI::ValidationError("--rates", "'" + rates_text +
                                                  "' is not four intervals 0..255 in seconds "
                                                  "separated by commas, such as 1,1,1,5");
      }
      o.rates = *rates;
    }
    // Tested against the output format of a default SetupRecord, the one the receiver starts with.
    // With km/h and a single speed field, 920 m/s would need 3312 and is refused. A replay doesn't
    // use the speed, so it skips the test.
    if (!o.replay && !velocity_fits(o.speed_mps, o.heading_deg, SetupRecord{}.output_format())) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "%g m/s is more than the starting setup's velocity fields carry (%.1f %s)",
                    o.speed_mps, kMaxVelocityUnits,
                    velocity_unit_name(SetupRecord{}.output_format()).c_str());
      throw CLI::ValidationError("--speed", text);
    }
    // A delay against the host's whole second needs a clock that follows the host's, which a fixed
    // start time, another pace, a replay or a log doesn't have. Even "--latency 0 --pace 2" is
    // refused, as the option was typed.
    if (latency->count() > 0 && (o.start_utc_ms || o.pace != 1.0 || o.replay || o.write_log)) {
      throw CLI::ValidationError("--latency", "needs the live receiver on the system clock: "
                                              "not with --time, --pace, --replay or --write-log");
    }
    if (!o.replay && o.pace <= 0.0) {
      throw CLI::ValidationError("--pace", "0 (as fast as the line allows) is for --replay only");
    }
  } catch (const CLI::CallForVersion& version) {
    // The version and help exceptions derive from ParseError in CLI11, so their handlers must
    // stand before the general one, or both would be reported as errors.
    out << version.what();
    return {std::nullopt, 0};
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    // Receives CLI11's own refusals and the ValidationErrors thrown above alike. The empty options
    // tell main to exit with the returned code.
    return {std::nullopt, cli::refuse_command_line("rxsim", e.what(), err)};
  }
  // Reached only after the parse and the later checks have passed, so run() can rely on the ranges
  // and exclusions set here.
  return {o, 0};
}

}  // namespace qx::rxsim
