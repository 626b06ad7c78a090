// rxsim: arguments, files and the exit status; the work is in rxsim_lib.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <variant>

#include "almanac_source.h"
#include "file_io.h"
#include "frame_splitter.h"
#include "line.h"
#include "options.h"
#include "receiver.h"
#include "replay.h"
#include "session.h"

namespace {

using namespace qx::rxsim;

// The /proc link names the real binary even when the shell found it through PATH; argv[0] serves
// where the link can't be read.
std::filesystem::path executable_path(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(argv0) : self;
}

// A live receiver without --time at pace 1 keeps the system clock, as a real one keeps GPS time.
bool on_system_clock(const Options& o) { return !o.replay && !o.start_utc_ms && o.pace == 1.0; }

// Input is read and checked before a line is opened, so a bad log or almanac ends the run without
// creating a pty or link.
int run(const Options& o, const char* argv0) {
  // 8N1 spends ten bits on a byte: 9600 baud carries 960 bytes a second.
  const double line_rate = o.baud / 10.0;
  std::unique_ptr<Line> line;
  std::vector<ReplayItem> items;
  ReceiverConfig config;

  if (o.replay) {
    const auto bytes = qx::file_io::read_file(*o.replay);
    if (!bytes) {
      std::cerr << "rxsim: cannot read " << *o.replay << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    items = replay_schedule(split_frames(*bytes));
    if (items.empty()) {
      std::cerr << "rxsim: " << *o.replay << " holds no valid frame\n";
      return 1;
    }
  } else {
    const std::filesystem::path almanac =
        o.almanac ? std::filesystem::path(*o.almanac) : default_almanac_path(executable_path(argv0));
    auto frame = read_almanac_frame(almanac);
    if (const auto* problem = std::get_if<std::string>(&frame)) {
      std::cerr << "rxsim: " << *problem << "\n";
      return 1;
    }
    config.almanac_frame = std::get<AlmanacFrame>(frame);
    config.start = {o.latitude_deg, o.longitude_deg, o.altitude_m};
    config.speed_mps = o.speed_mps;
    // The option allows 360, which becomes 0 here.
    config.heading_deg = std::fmod(o.heading_deg, 360.0);
    config.declination_deg = o.declination_deg;
    config.factory_setup.rates = o.rates;
    config.notice = [](const std::string& text) { std::cerr << text << '\n'; };
    config.start_utc_ms = o.start_utc_ms ? *o.start_utc_ms : system_utc_ms();
    // Sets the simulated clock behind the host's by the latency: at 12:00:00.250 with a latency of
    // 0.25 s the start is 12:00:00.000.
    if (on_system_clock(o)) config.start_utc_ms -= std::llround(o.latency_s * 1000.0);
  }

  if (o.write_log) {
    // The doubled modulo rounds down for times before 1970 as well: 1250 becomes 1000, and -1
    // becomes -1000.
    config.start_utc_ms -= ((config.start_utc_ms % 1000) + 1000) % 1000;  // epochs on the second
    Receiver receiver(config);
    Transmitter tx(0.0, o.faults);
    // Straight through the path as given, as it is generated: a link is followed, a device is
    // written onto, and memory stays flat however many epochs are asked for.
    OutputFile out(*o.write_log);
    if (!out.is_open()) {
      std::cerr << "rxsim: cannot open " << *o.write_log << ": " << out.reason() << "\n";
      return 1;
    }
    const bool generated = synthesize_log(receiver, tx, o.epochs, [&](std::span<const std::uint8_t> bytes) {
      return out.write(bytes);
    });
    // close() comes first in the condition so that it runs whatever the generator returned; it
    // writes the last block, and its error is the one reason() prints.
    if (!out.close() || !generated) {
      std::cerr << "rxsim: cannot write " << *o.write_log << ": " << out.reason() << "\n";
      return 1;
    }
    return 0;
  }

  // Installed before the line exists, so an early Ctrl-C sets the flag and leaves through the
  // normal return, where the line's destructor removes the link.
  install_stop_signals();
  try {
    line = o.device ? open_device_line(*o.device, o.baud) : open_pty_line(o.link);
  } catch (const std::exception& e) {
    std::cerr << "rxsim: " << e.what() << "\n";
    return 1;
  }
  // std::endl flushes, so a program reading stdout through a pipe gets the path while rxsim is
  // still running.
  std::cout << line->path() << std::endl;
  std::cerr << "rxsim: " << (o.replay ? "replaying " + *o.replay : std::string("receiver")) << " on "
            << line->path() << (o.link ? " (link " + *o.link + ")" : std::string()) << ", "
            << o.baud << " baud\n";

  Transmitter tx(line_rate, o.faults);
  SessionEnv env{*line, steady_ms, stop_requested, o.verbose ? &std::cerr : nullptr, &std::cout,
                 system_utc_us, sleep_until_system_us};
  if (o.replay) return run_replay(items, tx, {o.pace, o.loop}, env);
  Receiver receiver(config);
  LiveOptions live;
  live.pace = o.pace;
  if (on_system_clock(o)) {
    live.latency_us = std::llround(o.latency_s * 1e6);
    // The time one byte takes on the line, about 1041.7 microseconds at 9600 baud.
    live.byte_us = 1e6 / line_rate;
  }
  if (o.hangup_after_s > 0) live.hangup_after_ms = std::llround(o.hangup_after_s * 1000.0);
  return run_live(receiver, tx, live, env);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parse_options(args, std::cout, std::cerr);
    // Help and version also come back without options, with exit code 0.
    if (!parsed.options) return parsed.exit_code;
    return run(*parsed.options, argv[0]);
  } catch (const std::exception& e) {
    // Catching here guarantees that the stack unwinds and destructors run; an uncaught exception
    // may end the process without that.
    std::cerr << "rxsim: " << e.what() << "\n";
    return 1;
  }
}
