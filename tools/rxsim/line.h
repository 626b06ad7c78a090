// The serial line rxsim talks on, and the little of the operating system the tool needs
// (pseudo-terminals, serial devices, a steady clock, stop signals). This is the tool's only
// platform code; the receiver model and the sessions see just the Line interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qx::rxsim {

class Line {
 public:
  virtual ~Line() = default;
  // True while a host can hear the receiver: a pty whose other end is open, an open device.
  virtual bool connected() = 0;
  // Non-blocking; the count the line took (0 when it is full or down).
  virtual std::size_t write(std::span<const std::uint8_t> bytes) = 0;
  // Non-blocking; the count read (0 when nothing is waiting or the line is down).
  virtual std::size_t read(std::span<std::uint8_t> out) = 0;
  // Sleeps until bytes may be waiting, `timeout_ms` passes or a signal arrives.
  virtual void wait(int timeout_ms) = 0;
  // The same, and also wakes when a line that refused bytes can take more.
  virtual void wait_writable(int timeout_ms) = 0;
  // Closes the line as a cable pull would.
  virtual void hang_up() = 0;
  // Brings a line back after hang_up (a pty: a new one, the link re-pointed). False on failure.
  virtual bool reopen() = 0;
  // The path a host opens (the pty's other end, or the device).
  virtual std::string path() const = 0;
};

// A new pseudo-terminal in raw mode, 8N1. With `link`, a symlink at that path points to the
// pty's other end (replacing an old symlink, never another file) and is removed on destruction.
// Throws std::runtime_error with the reason on failure.
std::unique_ptr<Line> open_pty_line(const std::optional<std::string>& link);
// An existing serial device (or pty end) in raw mode, 8N1 at `baud`.
std::unique_ptr<Line> open_device_line(const std::string& device, int baud);

// A file written through the path as given: a link is followed, a device (/dev/stdout, a FIFO)
// is written onto, and nothing is ever renamed over the path. Bytes go out in blocks as they
// come, so memory stays flat whatever the length. Any failure keeps its errno; reason() is its
// text. Writing to a reader that went away fails with EPIPE (SIGPIPE is ignored meanwhile).
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // False after the first failed write (nothing more is written).
  bool write(std::span<const std::uint8_t> bytes);
  // Writes what is buffered and closes; false when that or an earlier write failed.
  bool close();
  int error() const { return error_; }
  std::string reason() const;

 private:
  bool flush();

  int fd_ = -1;
  int error_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Milliseconds of a steady clock.
std::int64_t steady_ms();
// Wall-clock UTC now, milliseconds since 1970-01-01.
std::int64_t system_utc_ms();
// The same in microseconds, and a sleep until such a time (absolute on the system clock, so it
// ends on time whatever the scheduler did meanwhile); a stop signal ends it early.
std::int64_t system_utc_us();
void sleep_until_system_us(std::int64_t utc_us);

// SIGINT, SIGTERM and SIGHUP ask the tool to stop (checked with stop_requested()); SIGPIPE is
// ignored so a vanished reader is an error return, not the end of the process.
void install_stop_signals();
bool stop_requested();

}  // namespace qx::rxsim
