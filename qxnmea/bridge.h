// The live bridge: frames from the receiver's serial line become epochs (an 83 after an 81 and an
// 82 closes one) and each epoch becomes its NMEA sentences, written at once to the pty that NMEA
// clients open and/or to standard output.
//
// - The line: every byte goes through the monitor's frame reader; damaged frames are dropped and
//   the reader hunts again. At the start and after each reopen the bridge asks the receiver for
//   both setup records (85), and again for a record the receiver announces as changed (its 0x01
//   frame), so the local time offset and the heading kind are known for the time and heading
//   fields; nothing else is ever sent.
// - A lost line (a read error, a hang-up, an adapter pulled) is closed and opened again at most
//   once a second. The loss is said once on the log, and that the line is back once bytes come
//   again; a line that fails again before that is the same loss, said no more. The epoch in the
//   making and what is known of the receiver (84 mode, 85 records) are forgotten with the line:
//   the receiver may have restarted. The pty stays as it is all along.
// - Waiting: on the line's descriptor (only when nothing is buffered, and only for as many bytes
//   as the frame being read still needs), the pty while a host has it open, and a wake
//   descriptor (signals), with a timeout: never a busy loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "frame_reader.h"
#include "outputs.h"
#include "receiver_epoch.h"
#include "serial_port.h"

namespace qx::qxnmea {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

struct BridgeParts {
  SerialPort& port;
  SerialSettings settings;  // port number and rate of the receiver's line
  std::string line_name;    // the line's device, for the log
  PtyOutput* pty = nullptr;
  FdOutput* stdout_output = nullptr;
  std::ostream& log;
  SteadyNow now = std::chrono::steady_clock::now;
};

class Bridge {
 public:
  static constexpr std::chrono::milliseconds kReopenInterval{1000};
  // The longest wait while a line is up: how soon a host that opened the pty meanwhile has its
  // probe bytes read even when the receiver is silent.
  static constexpr int kIdleWaitMs = 1000;

  explicit Bridge(BridgeParts parts);

  // Opens the line and asks for the setup records; a line that does not open is said on the log
  // and tried again by step().
  void start();
  // One pass: a reopen when one is due, every byte waiting on the line (sentences written as
  // each epoch completes), then what the last wait saw on the pty (the host's bytes read and
  // dropped, sentences that waited for room; after a wait that timed out, a host that came).
  // False when standard output failed (said on the log): the bridge must end.
  bool step();
  // Sleeps until the line or the pty may have work, `wake_fd` is readable (when >= 0), a reopen
  // is due or `limit_ms` passed. Returns at once when bytes are already buffered. True when
  // `wake_fd` was readable.
  bool wait(int wake_fd, int limit_ms = kIdleWaitMs);

  bool line_up() const { return !down_; }
  std::uint64_t frames() const { return frames_; }
  std::uint64_t epochs() const { return epochs_; }

 private:
  void open_line();
  void lose_line(int error);
  void read_line();
  // How many bytes the line should hold before a wait wakes: the rest of the frame header, or
  // the rest of the frame, so that a frame at the line's pace costs a few wake-ups, not one a
  // byte, and its last byte still wakes the wait at once.
  std::size_t bytes_to_wait_for() const;
  void on_frame(std::span<const std::uint8_t> frame);
  void emit_epoch();
  void request_setup(std::uint8_t sub_type);

  BridgeParts parts_;
  FrameReader reader_;
  Epoch epoch_;
  bool down_ = true;
  bool said_down_ = false;    // the loss (or the failed first open) was said and not yet undone
  bool heard_ = false;        // a byte came since the last open
  bool failed_ = false;
  bool line_drained_ = false;  // the last pass read the line empty; nothing came since
  std::uint8_t length_high_ = 0;   // of the frame being read
  std::int16_t frame_total_ = 0;   // its total length as the reader counts it
  std::size_t wake_threshold_ = 1;  // as last asked of the port
  short pty_events_ = 0;       // what the last wait saw on the pty
  bool waited_out_ = false;    // the last wait timed out: look for a host that came meanwhile
  std::chrono::steady_clock::time_point next_open_{};
  std::chrono::steady_clock::time_point next_host_look_{};
  std::uint64_t frames_ = 0;
  std::uint64_t epochs_ = 0;
};

// Runs the bridge until `stop()` says so (checked after every wait; `wake_fd` wakes the wait
// for it, and `after_wake` is called when it did) or standard output fails. Returns false in
// that last case.
bool run_bridge(Bridge& bridge, int wake_fd, const std::function<bool()>& stop,
                const std::function<void()>& after_wake = {});

}  // namespace qx::qxnmea
