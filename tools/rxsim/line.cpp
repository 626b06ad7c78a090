/*
 * Moves bytes over file descriptors for the serial line, writes output files in blocks, and
 * supplies the clocks and the stop flag. The pty line and the device line share waits and basic
 * transfers through one base class, whose descriptor is -1 while the line is down; after a
 * hang-up, reopen must run before bytes move again. The output file gathers bytes in memory and
 * remembers its first error, after which it writes nothing more. The signal handler only sets a
 * process-wide flag, which loops have to poll.
 */
#include "line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "linked_pty.h"

namespace qx::rxsim {

namespace {

volatile sig_atomic_t g_stop = 0;  // set only by the signal handler (async-signal-safe)

extern "C" void on_stop_signal(int) { g_stop = 1; }

// Reads errno, so it has to be called before anything else can change the value left by the failed
// call.
std::runtime_error os_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// termios takes the B constants, not plain numbers. The option parser admits just the eight rates
// listed here, so 9600 is the fallback for other callers.
speed_t speed_for(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
  }
}

void make_raw(int fd, int baud) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;  // not a terminal: nothing to set
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // With the eight data bits set by cfmakeraw this gives 8N1, without RTS/CTS handshaking.
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  // Frames are binary and may hold the XON and XOFF byte values; flow control in software would
  // take those bytes as pause and resume.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  t.c_cc[VMIN] = 1;  // a blocking read on the other end waits for a byte instead of seeing EOF
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed_for(baud));
  cfsetospeed(&t, speed_for(baud));
  tcsetattr(fd, TCSANOW, &t);
}

class FdLine : public Line {
 public:
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0 || bytes.empty()) return 0;
    // The count may be smaller than asked for; the caller has to offer the remaining bytes again.
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  std::size_t read(std::span<std::uint8_t> out) override {
    if (fd_ < 0) return 0;
    const ssize_t n = ::read(fd_, out.data(), out.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;  // EIO on a pty without a host: nothing
  }
  void wait(int timeout_ms) override { wait_for(POLLIN, timeout_ms); }
  // POLLIN stays in the set so that host commands still wake the caller while output is stuck.
  void wait_writable(int timeout_ms) override { wait_for(POLLIN | POLLOUT, timeout_ms); }
  void hang_up() override { close_fd(); }

 protected:
  ~FdLine() override { close_fd(); }
  void wait_for(short events, int timeout_ms) {
    if (fd_ < 0 || !connected()) {
      // A hung-up pty polls as ready at once; sleep instead of spinning.
      poll(nullptr, 0, timeout_ms);
      return;
    }
    pollfd p{fd_, events, 0};
    poll(&p, 1, timeout_ms);
  }
  void close_fd() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the line as down, which makes a second close, such as the destructor's after hang_up,
    // do nothing.
    fd_ = -1;
  }
  int fd_ = -1;
};

// The pty itself (raw mode, the link, its removal) is the platform's; the line reads and
// writes its master end.
class PtyLine final : public FdLine {
 public:
  // fd_ is a borrowed copy of the master descriptor that pty_ owns. It is therefore cleared, not
  // closed, before the base destructor runs.
  explicit PtyLine(std::optional<std::string> link) : pty_(std::move(link)) {
    fd_ = pty_.master_fd();
  }
  ~PtyLine() override { fd_ = -1; }  // the pty closes its own end
  bool connected() override { return fd_ >= 0 && pty_.peer_open(); }
  void hang_up() override {
    pty_.hang_up();
    fd_ = -1;
  }
  bool reopen() override {
    const bool ok = pty_.reopen();
    // Fetched again even on failure, because the earlier descriptor no longer belongs to this
    // line.
    fd_ = pty_.master_fd();
    return ok;
  }
  std::string path() const override { return pty_.path(); }

 private:
  qx::LinkedPty pty_;
};

class DeviceLine final : public FdLine {
 public:
  DeviceLine(std::string device, int baud) : device_(std::move(device)), baud_(baud) {
    if (!open_device()) throw os_error("cannot open " + device_);
  }
  bool connected() override { return fd_ >= 0; }
  std::size_t read(std::span<std::uint8_t> out) override {
    if (fd_ < 0) return 0;
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n > 0) return static_cast<std::size_t>(n);
    // EAGAIN and EINTR just mean no bytes yet. Other errors close the descriptor, so connected()
    // turns false until reopen() succeeds.
    if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd();  // the device went away
    return 0;
  }
  bool reopen() override {
    close_fd();
    return open_device();
  }
  std::string path() const override { return device_; }

 private:
  bool open_device() {
    // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK gives the
    // immediate returns that Line promises.
    fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return false;
    make_raw(fd_, baud_);
    return true;
  }
  std::string device_;
  int baud_;
};

}  // namespace

std::unique_ptr<Line> open_pty_line(const std::optional<std::string>& link) {
  return std::make_unique<PtyLine>(link);
}

std::unique_ptr<Line> open_device_line(const std::string& device, int baud) {
  return std::make_unique<DeviceLine>(device, baud);
}

std::int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t system_utc_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t system_utc_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void sleep_until_system_us(std::int64_t utc_us) {
  timespec at{};
  // Splits microseconds into seconds and nanoseconds: 5'250'000 becomes 5 s and 250'000'000 ns.
  // The time must not lie before 1970, as a negative remainder is no valid tv_nsec.
  at.tv_sec = static_cast<time_t>(utc_us / 1'000'000);
  at.tv_nsec = static_cast<long>(utc_us % 1'000'000) * 1000;
  // The call returns its error instead of setting errno. Since the target is absolute, sleeping
  // again after an unrelated signal adds no delay.
  while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    if (stop_requested()) return;
  }
}

namespace {
constexpr std::size_t kOutputBlock = 64 * 1024;
}  // namespace

OutputFile::OutputFile(const std::string& path) {
  signal(SIGPIPE, SIG_IGN);
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) error_ = errno;
  buffer_.reserve(kOutputBlock);
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::flush() {
  std::size_t done = 0;
  // EINTR simply goes round again. A write of zero bytes is turned into EIO, since repeating it
  // could loop for ever.
  while (error_ == 0 && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error_ = errno;
    } else if (n == 0) {
      error_ = EIO;
    }
  }
  // Emptied after a failure too: unsent bytes are given up, not retried.
  buffer_.clear();
  return error_ == 0;
}

bool OutputFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  // True may only mean that the bytes are buffered, so a full disk can show up as late as close().
  return buffer_.size() < kOutputBlock || flush();
}

bool OutputFile::close() {
  if (fd_ < 0) return error_ == 0;
  if (error_ == 0) flush();
  // An interrupted close is neither repeated nor counted as a failure, and an earlier error is
  // kept in preference to this one.
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

std::string OutputFile::reason() const { return std::strerror(error_); }

void install_stop_signals() {
  // sa_flags stays zero, without SA_RESTART, so an interrupted sleep returns and its loop can look
  // at the flag.
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool stop_requested() { return g_stop != 0; }

}  // namespace qx::rxsim
