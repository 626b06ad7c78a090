// The monitor's two running figures, measured on the built program in a pseudo-terminal of
// 80 x 25 (TERM=xterm-256color), as a user runs it:
//
//  1. CPU time of datadisp over 20 s against rxsim sending 81-84 once a second (--rates
//     1,1,1,1), read from /proc/PID/stat. Goal: under 1% of one core (a loop that polls
//     without waiting would take all of it).
//  2. Redraw latency: this program plays the receiver on a second pty and sends type 83 frames
//     (the redraw trigger until a setup record arrives), each with other values; the time from
//     the write of the frame's last byte to the first byte of the redraw on the terminal, median
//     over 50 frames. Goal: under 20 ms.
//
// Output goes to stdout as plain lines; the processes started here are ended by their ids.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kCpuWindowS = 20.0;
constexpr int kLatencyFrames = 50;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A folder of its own, removed afterwards.
// A scratch folder of the bench's own, removed at its end.
class Folder : public qx::test::ScratchDir {
 public:
  Folder() : ScratchDir("datadisp-bench") {}
};

void write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A child process that we started; ended by its pid.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }
  void set(pid_t pid) { pid_ = pid; }
  pid_t pid() const { return pid_; }
  // Waits up to `limit_s` for the exit; the wait status, or -1.
  int wait_for(double limit_s) {
    const auto start = Clock::now();
    while (pid_ > 0 && seconds_since(start) < limit_s) {
      int status = 0;
      const pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(10000);
    }
    return -1;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (wait_for(2.0) == -1 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// datadisp on the slave side of a pty of 80 x 25, in `dir`, with COM1 at `com1`.
class Monitor {
 public:
  Monitor(const fs::path& dir, const std::string& com1) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("QX770_COM1", com1.c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("NO_COLOR");
      const int err = open("datadisp.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      execl(QX_DATADISP_BINARY, "datadisp", static_cast<char*>(nullptr));
      _exit(127);
    }
    child_.set(pid);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Monitor() {
    child_.stop();
    if (master_ >= 0) close(master_);
  }
  pid_t pid() const { return child_.pid(); }

  // Reads what the program drew for up to `limit_s`; returns as soon as `quiet_s` passed
  // without output (quiet_s < 0: read for the whole time). Returns the byte count.
  std::size_t drain(double limit_s, double quiet_s = -1.0) {
    std::size_t total = 0;
    const auto start = Clock::now();
    auto last = Clock::now();
    while (seconds_since(start) < limit_s) {
      if (quiet_s >= 0 && seconds_since(last) >= quiet_s) break;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      last = Clock::now();
    }
    return total;
  }
  // Waits for the first byte of output; the time it came, or nothing after `limit_s`.
  bool first_byte(double limit_s, Clock::time_point& at) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit_s * 1000)) <= 0) return false;
    at = Clock::now();
    return true;
  }
  void press_f10() {
    const char f10[] = "\x1b[21~";
    if (write(master_, f10, sizeof f10 - 1) < 0) throw std::runtime_error("write F10");
  }
  // Presses F10 and waits for the end; the exit status, or -1.
  int leave() {
    press_f10();
    for (int i = 0; i < 300; ++i) {
      drain(0.01);
      const int status = child_.wait_for(0.01);
      if (status != -1) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return -1;
  }

 private:
  int master_ = -1;
  Child child_;
};

// utime + stime of a process, seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  if (paren == std::string::npos) throw std::runtime_error("no /proc stat for datadisp");
  std::istringstream fields(text.substr(paren + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void cpu_figure() {
  Folder folder;
  write_bytes(folder.path() / "rxdisp.cfg", {0, 3, 0});
  const fs::path link = folder.path() / "com1";
  Child rxsim;
  const pid_t sim = fork();
  if (sim < 0) throw std::runtime_error("fork");
  if (sim == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(QX_RXSIM_BINARY, "rxsim", "--link", link.c_str(), "--baud", "9600", "--rates",
          "1,1,1,1", static_cast<char*>(nullptr));
    _exit(127);
  }
  rxsim.set(sim);
  for (int i = 0; i < 100 && !fs::is_symlink(link); ++i) usleep(50000);
  if (!fs::is_symlink(link)) throw std::runtime_error("rxsim made no link");

  Monitor monitor(folder.path(), link.string());
  monitor.drain(3.0);  // start-up and the first fixes
  const double cpu_start = cpu_seconds(monitor.pid());
  const auto start = Clock::now();
  const std::size_t drawn = monitor.drain(kCpuWindowS);
  const double wall = seconds_since(start);
  const double cpu = cpu_seconds(monitor.pid()) - cpu_start;
  const int status = monitor.leave();
  std::printf("datadisp CPU time over %.1f s with rxsim sending 81-84 once a second: %.3f s "
              "= %.2f%% of one core (goal < 1%%); %zu bytes drawn; F10 status %d\n",
              wall, cpu, 100.0 * cpu / wall, drawn, status);
}

// A type 83 frame whose signal and accuracy bytes follow `n`, so each redraw changes cells.
std::vector<std::uint8_t> tracking_frame(int n) {
  std::vector<std::uint8_t> frame(74, 0);
  frame[0] = '$';
  frame[1] = '$';
  frame[2] = 0;
  frame[3] = 70;
  frame[4] = 0x83;
  frame[10] = 10;
  frame[11] = 10;
  for (int k = 0; k < 10; ++k) {
    std::uint8_t* c = &frame[static_cast<std::size_t>(12 + 6 * k)];
    c[0] = 0x84;
    c[1] = static_cast<std::uint8_t>(k + 1);
    c[2] = static_cast<std::uint8_t>(40 + (n * 7 + k) % 80);
    c[3] = static_cast<std::uint8_t>(10 + k * 5);
    c[4] = static_cast<std::uint8_t>(n * 3 + k * 20);
    c[5] = static_cast<std::uint8_t>(1 + n % 9);
  }
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 72; ++i) sum ^= frame[i];
  frame[72] = sum;
  frame[73] = 0x0A;
  return frame;
}

void latency_figure() {
  Folder folder;
  write_bytes(folder.path() / "rxdisp.cfg", {0, 3, 0});
  int line_master = -1, line_slave = -1;
  if (openpty(&line_master, &line_slave, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty");
  }
  const std::string line_path = ttyname(line_slave);
  fcntl(line_master, F_SETFL, fcntl(line_master, F_GETFL) | O_NONBLOCK);
  // The slave stays open here too, so the line never hangs up between the monitor's opens.
  Monitor monitor(folder.path(), line_path);
  monitor.drain(2.0, 0.5);  // the first screen
  std::vector<double> latencies;
  for (int n = 0; n < kLatencyFrames; ++n) {
    monitor.drain(1.0, 0.15);  // nothing left on its way to the terminal
    char requests[256];
    while (read(line_master, requests, sizeof requests) > 0) {
    }  // what the monitor sent (its setup record requests)
    const auto frame = tracking_frame(n);
    if (write(line_master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
      throw std::runtime_error("write frame");
    }
    const auto sent = Clock::now();
    Clock::time_point drawn;
    if (!monitor.first_byte(1.0, drawn)) continue;
    latencies.push_back(std::chrono::duration<double, std::milli>(drawn - sent).count());
  }
  const int status = monitor.leave();
  close(line_master);
  close(line_slave);
  if (latencies.empty()) {
    std::printf("datadisp redraw latency: no redraw seen in %d frames\n", kLatencyFrames);
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies[latencies.size() / 2];
  std::printf("datadisp redraw latency (trigger frame's last byte on the pty -> first byte on "
              "the terminal) over %zu frames: median %.2f ms (goal < 20 ms), min %.2f, max "
              "%.2f; F10 status %d\n",
              latencies.size(), median, latencies.front(), latencies.back(), status);
}

}  // namespace

int main() {
  try {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    latency_figure();
    cpu_figure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "datadisp_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
