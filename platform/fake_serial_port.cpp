/*
 * Queues scripted bytes and mirrors in an eventfd whether any are waiting, so a caller can poll it
 * like a real line. Read, write and open errors are used up once, while a line error lasts until
 * an open() succeeds.
 */
#include "fake_serial_port.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qx {

// Non-blocking, because update_event() drains by reading until a read fails; a blocking descriptor
// would hang there.
FakeSerialPort::FakeSerialPort() : event_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FakeSerialPort::~FakeSerialPort() {
  if (event_fd_ >= 0) ::close(event_fd_);
}

void FakeSerialPort::feed(std::span<const std::uint8_t> bytes) {
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  update_event();
}

void FakeSerialPort::update_event() {
  if (event_fd_ < 0) return;
  std::uint64_t value = 0;
  // Drain, then signal again while bytes wait, so poll() sees exactly the buffer's state.
  while (::read(event_fd_, &value, sizeof value) == sizeof value) {
  }
  if (!incoming_.empty()) {
    value = 1;
    [[maybe_unused]] auto n = ::write(event_fd_, &value, sizeof value);
  }
}

void FakeSerialPort::open(const SerialSettings& settings) {
  settings_ = settings;
  ++open_count_;
  if (open_error_ != 0) {
    last_error_ = open_error_;
    line_error_ = open_error_;
    open_error_ = 0;
    open_ = false;
    return;
  }
  last_error_ = 0;
  line_error_ = 0;
  open_ = true;
}

void FakeSerialPort::close() {
  ++close_count_;
  open_ = false;
}

bool FakeSerialPort::rx_empty() {
  // A pending error counts as input, so a caller that reads only when something waits still
  // reaches read_byte() and learns of it.
  return incoming_.empty() && read_error_ == 0 && line_error_ == 0;
}

int FakeSerialPort::read_byte() {
  // An injected error comes ahead of queued bytes, which stay for the next read; a lost line is
  // reported only once they are gone.
  if (read_error_ != 0) {
    last_error_ = read_error_;
    read_error_ = 0;
    return kNoByte;
  }
  last_error_ = incoming_.empty() ? line_error_ : 0;
  if (incoming_.empty()) return kNoByte;
  const std::uint8_t byte = incoming_.front();
  incoming_.pop_front();
  if (incoming_.empty()) update_event();
  return byte;
}

std::size_t FakeSerialPort::write_block(std::span<const std::uint8_t> bytes) {
  // Returns before the write limit is looked at, so the limit stays set for a later write.
  if (line_error_ != 0) {
    last_error_ = line_error_;
    return 0;
  }
  std::size_t count = bytes.size();
  last_error_ = 0;
  if (write_limited_) {
    if (count > write_limit_) count = write_limit_;
    last_error_ = write_error_;
    write_limited_ = false;
  }
  sent_.insert(sent_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

void FakeSerialPort::flush_rx() {
  incoming_.clear();
  update_event();
  last_error_ = line_error_;
}

}  // namespace qx
