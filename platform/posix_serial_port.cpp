#include "posix_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace qx {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A requested receive buffer beyond this (a damaged setting) is cut to it rather than allocated.
constexpr std::size_t kMaxRxBuffer = std::size_t{1} << 20;

// 0 when the rate is not one the receiver's line runs at.
speed_t speed_for_baud(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return 0;
  }
}

// Raw 8N1: no line editing, echo, signals or character translation, no parity, one stop bit, no
// hardware or software flow control, modem status lines ignored (CLOCAL) so an idle DCD neither
// blocks nor hangs up the line. VMIN = 1 with O_NONBLOCK makes read() return EAGAIN when nothing
// waits, keeping 0 for a hang-up (VMIN = 0 would return 0 for both).
void make_raw_8n1(termios& tio, speed_t speed) {
  cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
}

// How long a write may wait for room in a full output queue: twice the time the block takes on
// the line plus a little, at most 300 ms (a 24-byte command at 9600 baud gets 70 ms).
std::chrono::milliseconds write_budget(std::size_t bytes, int baud) {
  const auto line_ms = static_cast<long long>(bytes) * 10 * 1000 / std::max(baud, 1);
  return std::chrono::milliseconds(std::min<long long>(2 * line_ms + 20, 300));
}

}  // namespace

std::string serial_device_path(int port_number, const char* com1, const char* com2) {
  const char* value = nullptr;
  const char* fallback = nullptr;
  switch (port_number) {
    case 0:
      value = com1;
      fallback = "/dev/ttyS0";
      break;
    case 1:
      value = com2;
      fallback = "/dev/ttyS1";
      break;
    default:
      return {};
  }
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::string serial_device_from_env(int port_number) {
  return serial_device_path(port_number, std::getenv("QX770_COM1"), std::getenv("QX770_COM2"));
}

PosixSerialPort::PosixSerialPort(DeviceForPort device_for_port)
    : device_for_port_(std::move(device_for_port)),
      down_error_(ENODEV),
      tio_(std::make_unique<termios>()) {}

PosixSerialPort::~PosixSerialPort() { close(); }

void PosixSerialPort::open(const SerialSettings& settings) {
  close();
  settings_ = settings;
  path_ = device_for_port_ ? device_for_port_(settings.port_number) : std::string();
  int error = 0;
  if (path_.empty()) {
    error = ENODEV;
  } else if (speed_for_baud(settings.baud) == 0) {
    error = EINVAL;
  } else if (path_ == failed_path_ && SteadyClock::now() - failed_at_ < retry_interval_) {
    error = failed_error_;  // paced: the device is not touched again so soon
  } else {
    error = open_device();
    if (error != 0) {
      failed_path_ = path_;
      failed_error_ = error;
      failed_at_ = SteadyClock::now();
    } else {
      failed_path_.clear();
    }
  }
  down_error_ = error;
  last_error_ = error;
}

int PosixSerialPort::open_device() {
  const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  const auto fail = [fd](int error) {
    ::close(fd);
    return error;
  };
  // TIOCEXCL keeps out other users' opens but not root's; the lock keeps out our own programs.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail(errno);
  const speed_t speed = speed_for_baud(settings_.baud);
  make_raw_8n1(tio, speed);
  tio.c_cc[VMIN] = wake_threshold_;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail(errno);
  // tcsetattr succeeds when any of the settings took: check the rate did.
  termios applied{};
  if (::tcgetattr(fd, &applied) != 0) return fail(errno);
  if (applied_hook_) applied_hook_(applied);
  if (cfgetospeed(&applied) != speed) return fail(EINVAL);
  *tio_ = applied;
  // A pty refuses the modem-line ioctls of a UART: neither call's failure stops the port.
  ::ioctl(fd, TIOCEXCL);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);

  fd_ = fd;
  rx_.assign(std::clamp<std::size_t>(settings_.rx_buffer_size, 1, kMaxRxBuffer), 0);
  rx_pos_ = 0;
  rx_len_ = 0;
  return 0;
}

void PosixSerialPort::set_wake_threshold(std::size_t bytes) {
  const auto threshold = static_cast<std::uint8_t>(std::clamp<std::size_t>(bytes, 1, 255));
  if (threshold == wake_threshold_) return;
  wake_threshold_ = threshold;
  if (fd_ < 0) return;
  // Only the threshold changes (from the settings the open applied, without asking the device
  // again); the line's other settings and its input stay as they are.
  tio_->c_cc[VMIN] = threshold;
  ::tcsetattr(fd_, TCSANOW, tio_.get());
}

void PosixSerialPort::close() {
  if (fd_ >= 0) {
    // The exclusive flag belongs to the tty and would outlive this descriptor (a pty stays while
    // its master is open), refusing our own reopen to anyone but root.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // releases the lock
    fd_ = -1;
  }
  rx_.clear();
  rx_pos_ = 0;
  rx_len_ = 0;
  down_error_ = ENODEV;
  last_error_ = 0;
}

void PosixSerialPort::lose_line(int error) { down_error_ = error != 0 ? error : EIO; }

bool PosixSerialPort::fill() {
  ssize_t n = 0;
  do {
    n = ::read(fd_, rx_.data(), rx_.size());
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    rx_pos_ = 0;
    rx_len_ = static_cast<std::size_t>(n);
    return true;
  }
  if (n == 0) {
    lose_line(EIO);  // a hung-up tty reads as end of file
  } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
    lose_line(errno);  // EIO from a pty whose master closed, ENODEV/ENXIO from a lost adapter
  }
  return false;
}

bool PosixSerialPort::rx_empty() {
  if (rx_pos_ < rx_len_) return false;
  if (!is_up()) return false;
  fill();
  return rx_pos_ == rx_len_ && is_up();
}

int PosixSerialPort::read_byte() {
  if (rx_pos_ == rx_len_ && is_up()) fill();
  if (rx_pos_ < rx_len_) {
    last_error_ = 0;
    return rx_[rx_pos_++];
  }
  last_error_ = down_error_;  // 0 when the line is up and nothing waits
  return kNoByte;
}

bool PosixSerialPort::wait_writable(SteadyClock::time_point deadline) const {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd_, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;  // room, or a hang-up that the next write reports
    if (ready < 0 && errno != EINTR) return false;
  }
}

std::size_t PosixSerialPort::write_block(std::span<const std::uint8_t> bytes) {
  if (!is_up()) {
    last_error_ = down_error_;
    return 0;
  }
  last_error_ = 0;
  const auto deadline = SteadyClock::now() + write_budget(bytes.size(), settings_.baud);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_writable(deadline)) continue;
      last_error_ = EAGAIN;  // the queue stayed full: the caller learns the block was cut short
      break;
    }
    lose_line(n < 0 ? errno : EIO);
    last_error_ = down_error_;
    break;
  }
  return done;
}

bool PosixSerialPort::tx_empty() {
  if (!is_up()) return true;  // nothing of ours can still be on its way
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
    if (errno == EIO || errno == ENXIO || errno == ENODEV) lose_line(errno);
    return true;
  }
  if (queued > 0) return false;
  // A UART also reports its shift register; other ttys refuse the call.
  unsigned int status = 0;
  if (::ioctl(fd_, TIOCSERGETLSR, &status) == 0 && (status & TIOCSER_TEMT) == 0) return false;
  return true;
}

void PosixSerialPort::flush_rx() {
  rx_pos_ = 0;
  rx_len_ = 0;
  if (!is_up()) {
    last_error_ = down_error_;
    return;
  }
  last_error_ = ::tcflush(fd_, TCIFLUSH) == 0 ? 0 : errno;
}

}  // namespace qx
