// qxd: the command line, the receiver's port, the outputs and the signals around the daemon,
// and how the run ends: SIGINT/SIGTERM/SIGHUP -> every link removed and every output flushed
// and closed, then the signal raised again with its default action (the shell sees 128 + n, a
// service manager a clean stop); an output that cannot be made, or standard output that cannot
// be written -> the reason on stderr, status 1.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <vector>

#include "clock.h"
#include "daemon.h"
#include "datagram_socket.h"
#include "day_log.h"
#include "linked_pty.h"
#include "nmea_outputs.h"
#include "options.h"
#include "posix_serial_port.h"
#include "program_info.h"
#include "qx_version.h"
#include "raw_output.h"
#include "signals.h"
#include "web_output.h"
#include "time_outputs.h"
#include "week_rollover.h"

namespace {

using namespace qx::qxd;

// What the outputs own (ptys, files) and the outputs themselves, in the daemon's order.
struct Outputs {
  std::vector<std::unique_ptr<qx::LinkedPty>> ptys;
  std::vector<std::unique_ptr<Output>> list;
  std::unique_ptr<qx::UnixDatagramSender> socket;
  std::unique_ptr<ChronySender> chrony;
  CalibrationOutput* calibration = nullptr;
  std::string said;  // where they go, for the first line on the log

  std::vector<Output*> pointers() const {
    std::vector<Output*> out;
    for (const auto& output : list) out.push_back(output.get());
    return out;
  }
  void add(std::unique_ptr<Output> output, const std::string& where) {
    list.push_back(std::move(output));
    said += (said.empty() ? "" : "; ") + where;
  }
};

// The floor of the week-rollover correction: --week-floor, else the day of the build.
std::optional<std::int64_t> week_floor(const Options& options) {
  return options.week_floor_ms ? options.week_floor_ms : qx::parse_week_floor(qx::kBuildDate);
}

// The user the daemon runs as, for the log.
std::string user_name() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr) return entry->pw_name;
  return "uid " + std::to_string(::geteuid());
}

// One output per option given. A new output gets its option in options.h and one block here.
Outputs make_outputs(const Options& options, const std::function<bool()>& stopping) {
  Outputs outputs;
  if (options.raw) {
    auto& pty = outputs.ptys.emplace_back(
        std::make_unique<qx::LinkedPty>(options.raw, qx::PtyAccess::serial_group));
    if (!pty->access_problem().empty()) {
      std::cerr << "qxd: " << pty->access_problem() << "; only its owner can open it\n";
    }
    outputs.add(std::make_unique<RawPtyOutput>(*pty, std::cerr),
                "raw line on " + pty->path() + " (link " + *options.raw + ")");
  }
  if (options.nmea) {
    auto& pty = outputs.ptys.emplace_back(
        std::make_unique<qx::LinkedPty>(options.nmea, qx::PtyAccess::serial_group));
    if (!pty->access_problem().empty()) {
      std::cerr << "qxd: " << pty->access_problem() << "; a gpsd that runs as group "
                << qx::kSerialGroup << " cannot open it\n";
    }
    outputs.add(std::make_unique<NmeaPtyOutput>(*pty),
                "NMEA on " + pty->path() + " (link " + *options.nmea + ")");
  }
  if (options.to_stdout) {
    outputs.add(std::make_unique<StdoutOutput>(STDOUT_FILENO, std::cerr, stopping),
                "NMEA on standard output");
  }
  if (options.http) {
    auto web = std::make_unique<WebOutput>(*options.http);
    const std::string url = web->url();
    outputs.add(std::move(web), "web view on " + url);
  }
  if (options.log_dir) {
    outputs.add(std::make_unique<DayLogOutput>(*options.log_dir, std::cerr, week_floor(options)),
                "day logs in " + *options.log_dir);
  }
  if (options.chrony) {
    outputs.socket = std::make_unique<qx::UnixDatagramSender>();
    outputs.chrony = std::make_unique<ChronySender>(*outputs.socket, *options.chrony, user_name(),
                                                    std::cerr);
    outputs.add(std::make_unique<ChronyOutput>(*outputs.chrony, std::cerr),
                "time samples to chronyd at " + *options.chrony);
  }
  if (options.calibrate_s) {
    if (!qx::system_clock_synchronised()) {
      std::cerr << "qxd: warning: the kernel says the system clock is not synchronised; the "
                   "calibration measures against it, so let NTP keep it from the network first\n";
    }
    auto calibration = std::make_unique<CalibrationOutput>(
        *options.calibrate_s, options.chrony.value_or(kDefaultChronySocket), std::cout);
    outputs.calibration = calibration.get();
    outputs.add(std::move(calibration),
                "calibrating over " + std::to_string(*options.calibrate_s) + " epochs");
  }
  return outputs;
}

// 0, or the signal that ended the run.
int run(const Options& options, qx::SignalHandlers& signals) {
  const auto stopping = [] { return qx::pending_signal() != 0; };
  Outputs outputs = make_outputs(options, stopping);

  const std::string device = options.device ? *options.device
                                            : qx::serial_device_from_env(options.port_number);
  qx::PosixSerialPort port([&device](int) { return device; });
  std::cerr << "qxd: receiver on " << device << " at " << options.baud << " baud; "
            << outputs.said << std::endl;

  qx::SerialSettings settings;
  settings.port_number = options.port_number;
  settings.baud = options.baud;
  DaemonParts parts{port, settings, device, outputs.pointers(), std::cerr};
  parts.week_floor_ms = week_floor(options);
  Daemon daemon(std::move(parts));
  const bool ran =
      run_daemon(daemon, signals.wake_fd(), stopping, [&signals] { signals.drain_wake(); });
  // A signal ends the run as a signal even when it stopped a write to standard output.
  if (const int signo = qx::pending_signal(); signo != 0) return signo;
  if (ran && outputs.calibration != nullptr) return outputs.calibration->report() == 0 ? 0 : -1;
  return ran ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = qx::cli::arguments(argc, argv);
  const ParseResult parsed = parse_options(args, std::cout, std::cerr);
  if (!parsed.options) return parsed.exit_code;
  int signo = -1;
  try {
    qx::SignalHandlers signals(/*job_control=*/false);
    qx::ignore_broken_pipe();
    // A file size limit makes a day log's write fail (EFBIG) instead of ending the daemon.
    std::signal(SIGXFSZ, SIG_IGN);
    signo = run(*parsed.options, signals);
  } catch (const std::exception& e) {
    std::cerr << "qxd: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "qxd: unexpected error\n";
  }
  // Everything is closed and every link removed by now (the handlers too): the signal that
  // ended the run takes its default action.
  if (signo > 0) {
    std::cout.flush();
    std::signal(signo, SIG_DFL);
    std::raise(signo);
    return 128 + signo;  // not reached for the signals that end a process
  }
  return signo == 0 ? 0 : 1;
}
