// qxnmea: the command line, the receiver's port, the pty behind --link, standard output and the
// signals around the bridge, and how the run ends: SIGINT/SIGTERM/SIGHUP -> the link removed,
// status 128 + the signal number; a pty or link that cannot be made, or standard output that
// cannot be written -> the reason on stderr, status 1.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <memory>

#include "bridge.h"
#include "linked_pty.h"
#include "options.h"
#include "outputs.h"
#include "posix_serial_port.h"
#include "program_info.h"
#include "signals.h"

namespace {

using namespace qx::qxnmea;

int run(const Options& options) {
  qx::SignalHandlers signals(/*job_control=*/false);
  qx::ignore_broken_pipe();
  const auto stopping = [] { return qx::pending_signal() != 0; };

  std::unique_ptr<qx::LinkedPty> pty;
  std::unique_ptr<PtyOutput> pty_output;
  if (options.link) {
    pty = std::make_unique<qx::LinkedPty>(options.link, qx::PtyAccess::serial_group);
    if (!pty->access_problem().empty()) {
      std::cerr << "qxnmea: " << pty->access_problem() << "; a gpsd that runs as group "
                << qx::kSerialGroup << " cannot open it\n";
    }
    pty_output = std::make_unique<PtyOutput>(*pty);
  }
  std::unique_ptr<FdOutput> stdout_output;
  if (options.to_stdout) stdout_output = std::make_unique<FdOutput>(STDOUT_FILENO, stopping);

  const std::string device = options.device ? *options.device
                                            : qx::serial_device_from_env(options.port_number);
  qx::PosixSerialPort port([&device](int) { return device; });
  std::cerr << "qxnmea: receiver on " << device << " at " << options.baud << " baud; NMEA on ";
  if (pty) std::cerr << pty->path() << " (link " << *options.link << ")";
  if (pty && stdout_output) std::cerr << " and ";
  if (stdout_output) std::cerr << "standard output";
  std::cerr << std::endl;

  qx::SerialSettings settings;
  settings.port_number = options.port_number;
  settings.baud = options.baud;
  Bridge bridge({port, settings, device, pty_output.get(), stdout_output.get(), std::cerr});
  const bool stopped =
      run_bridge(bridge, signals.wake_fd(), stopping, [&signals] { signals.drain_wake(); });
  // A signal ends the run with its status even when it stopped a write to standard output.
  if (const int signo = qx::pending_signal(); signo != 0) return 128 + signo;
  return stopped ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = qx::cli::arguments(argc, argv);
  const ParseResult parsed = parse_options(args, std::cout, std::cerr);
  if (!parsed.options) return parsed.exit_code;
  try {
    return run(*parsed.options);
  } catch (const std::exception& e) {
    std::cerr << "qxnmea: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "qxnmea: unexpected error\n";
  }
  return 1;
}
