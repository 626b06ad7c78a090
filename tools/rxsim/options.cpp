#include "options.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "gps_time.h"

namespace qx::rxsim {

namespace {

const char* const kDescription =
    "rxsim: a QX-770 receiver on a serial line, without the hardware.\n"
    "Live: creates a pseudo-terminal (or opens --device), prints the path a host opens, and\n"
    "plays the receiver: messages 81-84 at the setup's rates, 85/86 on request, the 0x01\n"
    "announcement after a restart or a setup change, every host command obeyed. Output is\n"
    "paced at the line rate of --baud (about baud/10 bytes a second).\n"
    "Replay: --replay FILE sends the frames of a raw log at the pace they were recorded.\n"
    "Synthesis: --write-log FILE --epochs N writes a raw log without a line.";

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err) {
  Options o;
  CLI::App app{kDescription, "rxsim"};
  app.get_formatter()->column_width(34);

  app.add_option("--lat", o.latitude_deg, "start latitude, degrees north (default 37.752)")
      ->check(CLI::Range(-89.9, 89.9))->group("Position and time");
  app.add_option("--lon", o.longitude_deg, "start longitude, degrees east (default -122.5)")
      ->check(CLI::Range(-180.0, 180.0))->group("Position and time");
  app.add_option("--alt", o.altitude_m, "start height above the ellipsoid, metres (default 10)")
      ->check(CLI::Range(-1000.0, 100000.0))->group("Position and time");
  app.add_option("--speed", o.speed_mps, "speed along a great circle, m/s (default 0)")
      ->check(CLI::Range(0.0, 3000.0))->group("Position and time");
  app.add_option("--heading", o.heading_deg, "initial true heading, degrees (default 0)")
      ->check(CLI::Range(0.0, 360.0))->group("Position and time");
  app.add_option("--declination", o.declination_deg,
                 "magnetic declination for magnetic headings, degrees east (default 0)")
      ->check(CLI::Range(-180.0, 180.0))->group("Position and time");
  std::string time_text;
  app.add_option("--time", time_text,
                 "start time, ISO 8601 UTC such as 2026-03-01T12:00:00Z (default: system clock)")
      ->group("Position and time");
  app.add_option("--almanac", o.almanac, "almanac frame file (default: the sample almanac)")
      ->check(CLI::ExistingFile)->group("Position and time");

  app.add_option("--baud", o.baud, "line speed; output is paced to it (default 9600)")
      ->check(CLI::IsMember({1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}))
      ->group("Line");
  auto* link = app.add_option("--link", o.link, "keep a symlink to the pty here (removed on exit)")
                   ->group("Line");
  app.add_option("--device", o.device, "use this serial device instead of a new pty")
      ->excludes(link)->group("Line");
  app.add_option("--pace", o.pace,
                 "time runs X times as fast (live, X > 0) or the log is sent X times as fast "
                 "(replay; 0 = as fast as the line allows)")
      ->check(CLI::Range(0.0, 1000.0))->group("Line");

  auto* replay = app.add_option("--replay", o.replay, "send the frames of this raw log, then exit")
                     ->check(CLI::ExistingFile)->group("Replay and logs");
  app.add_flag("--loop", o.loop, "with --replay: start again at the end")->needs(replay)
      ->group("Replay and logs");
  auto* write_log = app.add_option("--write-log", o.write_log,
                                   "write a raw log of --epochs epochs (no line) and exit")
                        ->excludes(replay)->group("Replay and logs");
  auto* epochs = app.add_option("--epochs", o.epochs, "epochs for --write-log (default 60)")
                     ->check(CLI::Range(1, 1000000))->needs(write_log)->group("Replay and logs");
  (void)epochs;

  app.add_option("--corrupt", o.faults.corrupt, "probability of a bit error per byte")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  app.add_option("--garbage", o.faults.garbage, "probability of stray bytes before a frame")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  app.add_option("--drop", o.faults.drop, "probability that a frame is cut short")
      ->check(CLI::Range(0.0, 1.0))->group("Faults");
  app.add_option("--hangup-after", o.hangup_after_s,
                 "close the line after SECONDS; a new pty (the link re-pointed) or the device "
                 "reopened a second later")
      ->check(CLI::PositiveNumber)->excludes(write_log)->group("Faults");
  app.add_option("--seed", o.faults.seed, "seed of the fault generator (default 1)")
      ->group("Faults");
  app.add_flag("-v,--verbose", o.verbose, "note received commands and events on stderr");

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
    if (!o.replay && o.pace <= 0.0) {
      throw CLI::ValidationError("--pace", "0 (as fast as the line allows) is for --replay only");
    }
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    err << "rxsim: " << e.what() << "\nRun 'rxsim --help' for the options.\n";
    return {std::nullopt, 2};
  }
  return {o, 0};
}

}  // namespace qx::rxsim
