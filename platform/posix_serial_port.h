// The serial line on a POSIX tty (a UART, a USB adapter or a pty): raw 8N1 termios without flow
// control, non-blocking I/O, a user-space receive buffer of the requested size, and exclusive use
// of the device (TIOCEXCL for other users, flock for other programs of ours, root included).
// The kernel's output queue is the transmit buffer: tx_buffer_size is not used. A write that
// finds the queue full waits a little for room, then returns what was accepted with EAGAIN.
//
// A line that is lost (the peer hung up, the adapter was unplugged) or was never opened reports
// "not empty" from rx_empty(), so that the next read_byte() sets a non-zero last_error(); its
// poll_fd() is then -1, so a caller's wait times out instead of waking at once on a hung-up
// descriptor. open() again recovers once a device is back at the path; a reopen within the
// retry interval of a failed open of the same path fails at once with that open's error, so a
// loop that resets the port every pass does not hammer a missing device.
//
// A tty that hangs up (a pty whose master closed, a vhangup) reads as end of file: read() = 0
// marks the line lost like a read error does. A rate the device does not take (the settings
// read back after tcsetattr show another output speed) fails the open with EINVAL.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "serial_port.h"

struct termios;

namespace qx {

// The device of a port number: 0 (COM1) -> com1, 1 (COM2) -> com2, where an unset (null) or empty
// value means /dev/ttyS0 or /dev/ttyS1. Any other port number has no device: "".
std::string serial_device_path(int port_number, const char* com1, const char* com2);

// serial_device_path with $QX770_COM1 and $QX770_COM2.
std::string serial_device_from_env(int port_number);

class PosixSerialPort final : public SerialPort {
 public:
  using DeviceForPort = std::function<std::string(int port_number)>;

  static constexpr std::chrono::milliseconds kDefaultRetryInterval{1000};

  explicit PosixSerialPort(DeviceForPort device_for_port = serial_device_from_env);
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  // Shortest time between a failed open of a path and the next real attempt on it.
  void set_retry_interval(std::chrono::milliseconds interval) { retry_interval_ = interval; }
  // Test seam: sees (and may change) the settings read back from the device after they were
  // applied, before the rate is checked. A pty takes every rate, so a test uses this to play a
  // UART that kept another speed; open() must then fail with EINVAL and leave the port down.
  using AppliedSettingsHook = std::function<void(termios& applied)>;
  void set_applied_settings_hook(AppliedSettingsHook hook) { applied_hook_ = std::move(hook); }
  // The device of the last open(), "" when its port number has none.
  const std::string& device_path() const { return path_; }
  // Open and not lost.
  bool is_up() const { return fd_ >= 0 && down_error_ == 0; }

  // SerialPort.
  void open(const SerialSettings& settings) override;
  void close() override;
  bool rx_empty() override;
  bool tx_empty() override;
  int read_byte() override;
  std::size_t write_block(std::span<const std::uint8_t> bytes) override;
  void flush_rx() override;
  int last_error() const override { return last_error_; }
  int poll_fd() const override { return is_up() ? fd_ : -1; }
  const SerialSettings& settings() const override { return settings_; }
  // The tty's VMIN: in raw mode with VTIME 0 a poll waits for that many bytes.
  void set_wake_threshold(std::size_t bytes) override;

 private:
  int open_device();
  // Reads what the kernel holds into the (empty) user-space buffer; false when nothing came.
  bool fill();
  void lose_line(int error);
  bool wait_writable(std::chrono::steady_clock::time_point deadline) const;

  DeviceForPort device_for_port_;
  SerialSettings settings_;
  std::string path_;
  int fd_ = -1;
  int last_error_ = 0;
  // Why the line is down: the failed open's error, the loss's error, or ENODEV when not opened.
  int down_error_;
  std::vector<std::uint8_t> rx_;
  std::size_t rx_pos_ = 0;
  std::size_t rx_len_ = 0;
  std::uint8_t wake_threshold_ = 1;
  std::unique_ptr<termios> tio_;  // the settings of the open line

  AppliedSettingsHook applied_hook_;
  std::chrono::milliseconds retry_interval_ = kDefaultRetryInterval;
  std::string failed_path_;
  int failed_error_ = 0;
  std::chrono::steady_clock::time_point failed_at_{};
};

}  // namespace qx
