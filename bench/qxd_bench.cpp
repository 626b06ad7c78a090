// qxd's running figures, measured on the built program as a user runs it, with
// a host holding its pty open and reading (as gpsd does):
//
//  1. CPU time of qxd over 20 s against rxsim sending 81-84 once a second at 9600 baud
//     (--rates 1,1,1,1, bytes paced at the line rate), read from /proc/PID/schedstat. Goal:
//     under 0.5% of one core.
//  2. Latency: this program plays the receiver on a pty of its own and sends 81, 82, then the
//     83 that closes the epoch; the time from the write of the 83's last byte to the end of the
//     epoch's GGA (its CR LF) read on the NMEA pty, median over 50 epochs. Goal: under 5 ms.
//
// Output goes to stdout as plain lines; the processes started here are ended by their ids.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "linked_pty.h"
#include "receiver_frames.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using qx::qxd::test::Bytes;

constexpr double kCpuWindowS = 20.0;
constexpr int kLatencyEpochs = 50;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "qxd-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

using Child = qx::bench::Spawned;

void wait_for_link(const std::string& path) {
  for (int i = 0; i < 500 && !fs::is_symlink(path); ++i) std::this_thread::sleep_for(10ms);
  if (!fs::is_symlink(path)) throw std::runtime_error("no link " + path);
}

// The NMEA pty as a host holds it: reads everything, keeps the text after the last read.
class Host {
 public:
  explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
  }
  ~Host() { ::close(fd_); }
  // Reads and drops everything for `limit`; the bytes read.
  std::size_t read_for(std::chrono::milliseconds limit) {
    text_.clear();
    const auto end = Clock::now() + limit;
    std::size_t total = 0;
    char chunk[4096];
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) total += static_cast<std::size_t>(n);
    }
    return total;
  }
  // Reads until `marker` has come after what was read before; false after `limit`.
  bool read_until(const std::string& marker, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    char chunk[4096];
    while (text_.find(marker) == std::string::npos) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) text_.append(chunk, static_cast<std::size_t>(n));
    }
    text_.erase(0, text_.find(marker) + marker.size());
    return true;
  }

 private:
  int fd_;
  std::string text_;
};

using qx::bench::cpu_seconds;

void cpu_figure() {
  Folder dir;
  Child rxsim(std::vector<std::string>{QX_RXSIM_BINARY, "--link", dir / "com1", "--rates",
                                       "1,1,1,1", "--baud", "9600"});
  wait_for_link(dir / "com1");
  Child daemon(
      std::vector<std::string>{QX_QXD_BINARY, "--device", dir / "com1", "--nmea", dir / "gps0"});
  wait_for_link(dir / "gps0");
  Host host(dir / "gps0");
  host.read_for(2s);  // past the start-up
  const double cpu_start = cpu_seconds(daemon.pid());
  const auto start = Clock::now();
  const std::size_t bytes = host.read_for(std::chrono::milliseconds(static_cast<int>(kCpuWindowS * 1000)));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpu_seconds(daemon.pid()) - cpu_start;
  const int status = daemon.stop();
  std::printf("qxd CPU time over %.1f s with rxsim sending 81-84 once a second at 9600 baud: "
              "%.3f s = %.2f%% of one core (goal < 0.5%%); %zu bytes of NMEA read; SIGTERM "
              "status %d\n",
              wall, cpu, 100.0 * cpu / wall, bytes, status);
}

void send(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else std::this_thread::sleep_for(1ms);
  }
}

void latency_figure() {
  Folder dir;
  qx::LinkedPty receiver(dir / "com1");
  Child daemon(
      std::vector<std::string>{QX_QXD_BINARY, "--device", dir / "com1", "--nmea", dir / "gps0"});
  wait_for_link(dir / "gps0");
  Host host(dir / "gps0");
  // Until qxd has the line open: seconds of frames until sentences come.
  int second = 0;
  while (second < 100) {
    send(receiver.master_fd(), qx::qxd::test::second_of(second++));
    if (host.read_until("$GPZDA", 200ms)) break;
  }
  host.read_for(300ms);
  std::vector<double> latencies;
  for (int n = 0; n < kLatencyEpochs; ++n, ++second) {
    Bytes head = qx::qxd::test::msg81(second);
    const Bytes time = qx::qxd::test::msg82(second);
    head.insert(head.end(), time.begin(), time.end());
    send(receiver.master_fd(), head);
    std::this_thread::sleep_for(20ms);  // the 81 and 82 are in before the 83 goes
    send(receiver.master_fd(), qx::qxd::test::msg83());
    const auto sent = Clock::now();
    const bool seen = host.read_until("$GPGGA", 1s) && host.read_until("\r\n", 1s);
    const auto got = Clock::now();
    if (seen) latencies.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
    send(receiver.master_fd(), qx::qxd::test::msg84(4));
    host.read_for(80ms);
  }
  const int status = daemon.stop();
  if (latencies.empty()) {
    std::printf("qxd latency: no GGA seen in %d epochs\n", kLatencyEpochs);
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("qxd latency (83's last byte on the receiver's pty -> end of the GGA on the "
              "NMEA pty) over %zu epochs: median %.3f ms (goal < 5 ms), min %.3f, max %.3f; "
              "SIGTERM status %d\n",
              latencies.size(), latencies[latencies.size() / 2], latencies.front(),
              latencies.back(), status);
}

}  // namespace

int main() {
  try {
    cpu_figure();
    latency_figure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qxd_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
