// A serial port for tests: bytes to receive are scripted, bytes written are recorded, and
// errors can be injected on the next read, write or open.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "serial_port.h"

namespace qx {

class FakeSerialPort final : public SerialPort {
 public:
  FakeSerialPort();
  ~FakeSerialPort() override;
  FakeSerialPort(const FakeSerialPort&) = delete;
  FakeSerialPort& operator=(const FakeSerialPort&) = delete;

  // Test side.
  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::initializer_list<std::uint8_t> bytes) { feed(std::span(bytes.begin(), bytes.size())); }
  std::size_t pending_rx() const { return incoming_.size(); }
  const std::vector<std::uint8_t>& sent() const { return sent_; }
  void clear_sent() { sent_.clear(); }
  void fail_next_read(int error) { read_error_ = error; }
  // The next open() fails with `error`; the line then stays down as after lose_line(error).
  void fail_next_open(int error) { open_error_ = error; }
  // The line is lost (the peer hung up) until the next successful open(): rx_empty() reports
  // "not empty", waiting bytes are still read, then reads, writes and flush_rx() fail with
  // `error`, and poll_fd() is -1, as on the real port. A port never opened stays usable.
  void lose_line(int error) { line_error_ = error; }
  // The next write accepts at most `count` bytes and sets `error` (0 = a short write only).
  void limit_next_write(std::size_t count, int error) {
    write_limit_ = count;
    write_error_ = error;
    write_limited_ = true;
  }
  void set_tx_empty(bool empty) { tx_empty_ = empty; }
  int open_count() const { return open_count_; }
  // The last wake threshold asked for (1 until one is).
  std::size_t wake_threshold() const { return wake_threshold_; }
  int close_count() const { return close_count_; }
  bool is_open() const { return open_; }

  // SerialPort.
  void open(const SerialSettings& settings) override;
  void close() override;
  bool rx_empty() override;
  bool tx_empty() override { return tx_empty_; }
  int read_byte() override;
  std::size_t write_block(std::span<const std::uint8_t> bytes) override;
  void flush_rx() override;
  int last_error() const override { return last_error_; }
  int poll_fd() const override { return line_error_ != 0 ? -1 : event_fd_; }
  void set_wake_threshold(std::size_t bytes) override { wake_threshold_ = bytes; }
  const SerialSettings& settings() const override { return settings_; }

 private:
  void update_event();

  std::deque<std::uint8_t> incoming_;
  std::vector<std::uint8_t> sent_;
  SerialSettings settings_;
  int last_error_ = 0;
  int read_error_ = 0;
  int open_error_ = 0;
  int line_error_ = 0;
  std::size_t write_limit_ = 0;
  int write_error_ = 0;
  bool write_limited_ = false;
  bool tx_empty_ = true;
  bool open_ = false;
  int open_count_ = 0;
  int close_count_ = 0;
  int event_fd_ = -1;
  std::size_t wake_threshold_ = 1;  // readable while incoming bytes wait, like a real line's descriptor
};

}  // namespace qx
