// The receiver's daemon: it owns the receiver's serial line and hands what comes on it to its
// outputs (output.h): the receiver's bytes, every good frame, each epoch (an 83 after an 81 and
// an 82 closes one) and the line's state.
//
// - The line: every byte goes through the monitor's frame reader; damaged frames are dropped and
//   the reader hunts again. At the start and after each reopen the daemon asks the receiver for
//   both setup records (85), and again for a record the receiver announces as changed (its 0x01
//   frame), so the local time offset and the heading kind are known for the time and heading
//   fields. Frames the outputs send (a raw client's commands) go out whole, and a request of the
//   daemon's due while an output holds part of such a frame waits for its end (at most a
//   second), so the two never interleave.
// - A lost line (a read error, a hang-up, an adapter pulled) is closed and opened again at most
//   once a second. The loss is said once on the log, and that the line is back once bytes come
//   again; a line that fails again before that is the same loss, said no more. The epoch in the
//   making and what is known of the receiver (84 mode, 85 records) are forgotten with the line:
//   the receiver may have restarted. The outputs stay as they are all along.
// - Time: the host clock is read when a wait returns for the line's bytes, so that the start of
//   each second's burst is known (burst_start.h) and given with the epoch it carries. Live,
//   an 82 date before the build date is taken for a week rollover and moved forward.
// - Waiting: on the line's descriptor (only when nothing is buffered, and only for as many bytes
//   as the frame being read still needs), the outputs' descriptors, and a wake descriptor
//   (signals), with a timeout: never a busy loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "burst_start.h"
#include "epoch_pairing.h"
#include "frame_reader.h"
#include "output.h"
#include "receiver_epoch.h"
#include "serial_port.h"

namespace qx::qxd {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
using WallNow = std::function<std::chrono::system_clock::time_point()>;

struct DaemonParts {
  SerialPort& port;
  SerialSettings settings;  // port number and rate of the receiver's line
  std::string line_name;    // the line's device, for the log
  std::vector<Output*> outputs;
  std::ostream& log;
  SteadyNow now = std::chrono::steady_clock::now;
  WallNow wall_now = std::chrono::system_clock::now;
  // Live, the program's build date: an 82 date before it is moved forward by whole 1024-week
  // steps (week_rollover.h), said once on the log. None: dates as they come.
  std::optional<std::int64_t> week_floor_ms = std::nullopt;
};

class Daemon : private Transmitter {
 public:
  static constexpr std::chrono::milliseconds kReopenInterval{1000};
  // The longest a request of the daemon's waits for an output's frame to end.
  static constexpr std::chrono::milliseconds kRequestHold{1000};
  // The longest wait while a line is up: how soon a host that opened a pty meanwhile has its
  // bytes read even when the receiver is silent.
  static constexpr int kIdleWaitMs = 1000;

  explicit Daemon(DaemonParts parts);

  // Opens the line and asks for the setup records; a line that does not open is said on the log
  // and tried again by step().
  void start();
  // One pass: a reopen when one is due, every byte waiting on the line (handed to the outputs
  // as frames and epochs complete), then what the last wait saw for each output, then requests
  // that waited. False when an output failed fatally (said on the log): the daemon must end.
  bool step();
  // Sleeps until the line or an output may have work, `wake_fd` is readable (when >= 0), a
  // reopen is due or `limit_ms` passed. Returns at once when bytes are already buffered. True
  // when `wake_fd` was readable.
  bool wait(int wake_fd, int limit_ms = kIdleWaitMs);
  // Every output finished (flushed and closed); at the end of the run.
  void finish();

  bool line_up() const { return !down_; }
  // An output's work is done (done()): the run ends.
  bool outputs_done() const;
  std::uint64_t frames() const { return frames_; }
  std::uint64_t epochs() const { return epochs_; }

 private:
  bool send(ByteView frame) override;
  void open_line();
  void lose_line(int error);
  void read_line();
  void feed(std::uint8_t byte);
  // How many bytes the line should hold before a wait wakes: the rest of the frame header, or
  // the rest of the frame, so that a frame at the line's pace costs a few wake-ups, not one a
  // byte, and its last byte still wakes the wait at once.
  std::size_t bytes_to_wait_for() const;
  // The bytes read since the last piece up to `end`, to the outputs.
  void hand_bytes(std::size_t end);
  void on_frame(std::span<const std::uint8_t> frame);
  void emit_epoch(std::span<const std::uint8_t> tracking, const Arrival& arrival);
  void request_setup(std::uint8_t sub_type);
  void send_requests();
  Arrival arrival_now() const;

  DaemonParts parts_;
  FrameReader reader_;
  Epoch epoch_;
  std::vector<std::uint8_t> piece_;  // bytes read and not yet handed to the outputs
  std::size_t piece_cut_ = 0;        // where piece_ may be cut: the reader was hunting there
  std::vector<std::uint8_t> fix_frame_;   // the latest 81 the epoch took
  std::vector<std::uint8_t> time_frame_;  // and 82
  Arrival time_arrival_;
  PairingCheck pairing_;  // kept across a lost line: the receiver's clocks are the same
  bool down_ = true;
  bool said_down_ = false;    // the loss (or the failed first open) was said and not yet undone
  bool heard_ = false;        // a byte came since the last open
  bool line_drained_ = false;  // the last pass read the line empty; nothing came since
  std::size_t wake_threshold_ = 1;  // as last asked of the port
  std::vector<short> events_;  // what the last wait saw for each output
  bool waited_out_ = false;    // the last wait timed out
  std::uint8_t requests_ = 0;  // setup records to ask for (bit n: sub-type n)
  std::chrono::steady_clock::time_point requests_due_{};
  std::chrono::steady_clock::time_point next_open_{};
  std::uint64_t frames_ = 0;
  std::uint64_t epochs_ = 0;
  BurstStart burst_;
  std::vector<std::uint8_t> pass_;  // the bytes one pass read, before they are fed
  bool waited_ = false;  // the last wait returned for the line's bytes, at wake_wall_
  std::chrono::system_clock::time_point wake_wall_{};
  bool said_rollover_ = false;
};

// Runs the daemon until `stop()` says so (checked after every wait; `wake_fd` wakes the wait
// for it, and `after_wake` is called when it did) or an output fails fatally; then finishes
// the outputs. Returns false in that last case.
bool run_daemon(Daemon& daemon, int wake_fd, const std::function<bool()>& stop,
                const std::function<void()>& after_wake = {});

}  // namespace qx::qxd
