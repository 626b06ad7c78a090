// qxd's running figures, measured on the built program as a user runs it, with every output
// in use: a host reading the NMEA pty (as gpsd does), a program reading the raw pty (as datadisp
// does), the day logs, standard output (to /dev/null), the web view on loopback and the time
// samples to a socket as chronyd's.
//
//  1. CPU time of qxd (all its threads) over 20 s against rxsim sending 81-84 once a second at
//     9600 baud (--rates 1,1,1,1, bytes paced at the line rate). Goal: under 0.5% of one core.
//  2. Latency: this program plays the receiver on a pty of its own and sends 81, 82, then the
//     83 that closes the epoch; the time from the write of the 83's last byte to its last byte
//     read on the raw pty (goal under 1 ms) and to the end of the epoch's GGA (its CR LF) read
//     on the NMEA pty (goal under 5 ms), medians over 50 epochs.
//
// Output goes to stdout as plain lines; the processes started here are ended by their ids.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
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
#include "scratch_dir.h"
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

// A scratch folder of the bench's own, removed at its end.
class Folder : public qx::test::ScratchDir {
 public:
  Folder() : ScratchDir("qxd-bench") {}
};

using Child = qx::bench::Spawned;

// A pty as a client holds it: reads everything, keeps the text after the last read.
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
using qx::bench::wait_for_link;

// chronyd's refclock socket, as chronyd makes it: a datagram socket that takes the samples.
class ChronySocket {
 public:
  explicit ChronySocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) throw std::runtime_error("no socket");
    path.copy(address.sun_path, path.size());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot bind " + path);
    }
  }
  ~ChronySocket() { ::close(fd_); }
  // Takes the samples that come for `limit`, as chronyd does; how many.
  int read_for(std::chrono::milliseconds limit) {
    char sample[256];
    int count = 0;
    const auto end = Clock::now() + limit;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
      if (::poll(&p, 1, static_cast<int>(left)) > 0 && ::recv(fd_, sample, sizeof sample, 0) > 0) {
        ++count;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// qxd with every output, its receiver at `device`.
Child daemon_with_every_output(const Folder& dir, const std::string& device) {
  return Child(std::vector<std::string>{QX_QXD_BINARY, "--device", device, "--nmea", dir / "gps0",
                                        "--raw", dir / "raw", "--log-dir", dir / "logs",
                                        "--stdout", "--http", "127.0.0.1:0", "--chrony",
                                        dir / "chrony.sock"});
}

void cpu_figure() {
  Folder dir;
  Child rxsim(std::vector<std::string>{QX_RXSIM_BINARY, "--link", dir / "com1", "--rates",
                                       "1,1,1,1", "--baud", "9600"});
  wait_for_link(dir / "com1");
  ChronySocket chrony(dir / "chrony.sock");
  Child daemon = daemon_with_every_output(dir, dir / "com1");
  wait_for_link(dir / "gps0");
  wait_for_link(dir / "raw");
  Host host(dir / "gps0");
  Host raw(dir / "raw");
  // Both clients read all along, on a thread each.
  std::size_t nmea_bytes = 0, raw_bytes = 0;
  const auto window = std::chrono::milliseconds(static_cast<int>(kCpuWindowS * 1000));
  std::thread past_start([&] { raw.read_for(2s); });
  std::thread past_start_samples([&] { chrony.read_for(2s); });
  host.read_for(2s);  // past the start-up
  past_start.join();
  past_start_samples.join();
  const double cpu_start = cpu_seconds(daemon.pid());
  const auto start = Clock::now();
  int samples = 0;
  std::thread raw_reader([&] { raw_bytes = raw.read_for(window); });
  std::thread chrony_reader([&] { samples = chrony.read_for(window); });
  nmea_bytes = host.read_for(window);
  raw_reader.join();
  chrony_reader.join();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpu_seconds(daemon.pid()) - cpu_start;
  const int status = daemon.stop();
  std::uintmax_t logged = 0;
  for (const auto& entry : fs::directory_iterator(dir / "logs")) logged += entry.file_size();
  std::printf("qxd CPU time over %.1f s with rxsim sending 81-84 once a second at 9600 baud and "
              "every output in use: %.3f s = %.2f%% of one core (goal < 0.5%%); %zu bytes of "
              "NMEA and %zu of the raw line read, %ju logged, %d time samples; SIGTERM status %d\n",
              wall, cpu, 100.0 * cpu / wall, nmea_bytes, raw_bytes, logged, samples, status);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void latency_figure() {
  Folder dir;
  qx::LinkedPty receiver(dir / "com1");
  ChronySocket chrony(dir / "chrony.sock");
  Child daemon = daemon_with_every_output(dir, dir / "com1");
  wait_for_link(dir / "gps0");
  wait_for_link(dir / "raw");
  Host host(dir / "gps0");
  Host raw(dir / "raw");
  // Until qxd has the line open: seconds of frames until sentences come.
  int second = 0;
  while (second < 100) {
    qx::qxd::test::send_whole(receiver.master_fd(), qx::qxd::test::second_of(second++));
    if (host.read_until("$GPZDA", 200ms)) break;
  }
  host.read_for(300ms);
  raw.read_for(100ms);
  const Bytes tracking = qx::qxd::test::msg83();
  const std::string tracking_text(tracking.begin(), tracking.end());
  std::vector<double> to_raw, to_nmea;
  for (int n = 0; n < kLatencyEpochs; ++n, ++second) {
    Bytes head = qx::qxd::test::msg81(second);
    const Bytes time = qx::qxd::test::msg82(second);
    head.insert(head.end(), time.begin(), time.end());
    qx::qxd::test::send_whole(receiver.master_fd(), head);
    std::this_thread::sleep_for(20ms);  // the 81 and 82 are in before the 83 goes
    // The two clients wait on a thread each, from before the 83 goes.
    Clock::time_point raw_at{};
    bool raw_seen = false;
    std::thread raw_reader([&] {
      raw_seen = raw.read_until(tracking_text, 1s);
      raw_at = Clock::now();
    });
    qx::qxd::test::send_whole(receiver.master_fd(), tracking);
    const auto sent = Clock::now();
    const bool seen = host.read_until("$GPGGA", 1s) && host.read_until("\r\n", 1s);
    const auto got = Clock::now();
    raw_reader.join();
    if (seen) to_nmea.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
    if (raw_seen) to_raw.push_back(std::chrono::duration<double, std::milli>(raw_at - sent).count());
    qx::qxd::test::send_whole(receiver.master_fd(), qx::qxd::test::msg84(4));
    std::thread drain([&] { raw.read_for(80ms); });
    host.read_for(80ms);
    drain.join();
  }
  const int status = daemon.stop();
  if (to_nmea.empty() || to_raw.empty()) {
    std::printf("qxd latency: in %d epochs %zu GGAs and %zu 83s on the raw pty seen\n",
                kLatencyEpochs, to_nmea.size(), to_raw.size());
    return;
  }
  std::printf("qxd latency from the 83's last byte on the receiver's pty, medians over %zu and "
              "%zu epochs, every output in use: to its last byte on the raw pty %.3f ms (goal "
              "< 1 ms, max %.3f); to the end of the GGA on the NMEA pty %.3f ms (goal < 5 ms, max "
              "%.3f); SIGTERM status %d\n",
              to_raw.size(), to_nmea.size(), median(to_raw),
              *std::max_element(to_raw.begin(), to_raw.end()), median(to_nmea),
              *std::max_element(to_nmea.begin(), to_nmea.end()), status);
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
