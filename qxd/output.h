// What the daemon hands to each of its outputs, and the one interface they all have.
//
// The daemon owns the receiver's line. Everything it learns goes to a list of outputs, in the
// list's order, each on its own: the receiver's bytes as they came (cut where frames end), every
// good frame, each assembled epoch (the frames that made it, its facts, when it came) and the
// line's state (lost, back). Outputs that have descriptors of their own take part in the
// daemon's one wait; an output that feeds the receiver (the raw pty) hands whole command frames
// to the daemon's transmitter, which never lets two frames interleave.
//
// Adding an output: derive from Output and override only the calls it needs (all do nothing by
// default); give it its own option in options.h and make it in make_outputs() (main.cpp), which
// puts it on the list. The daemon and the other outputs stay as they are.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "epoch_facts.h"
#include "receiver_epoch.h"

namespace qx::qxd {

using ByteView = std::span<const std::uint8_t>;

// When something came: the daemon's monotonic clock (for intervals) and the host's wall clock
// (for dates and for comparing with the receiver's time).
struct Arrival {
  std::chrono::steady_clock::time_point steady{};
  std::chrono::system_clock::time_point wall{};
};

// A frame from the receiver (checksum and line feed checked).
struct FrameEvent {
  ByteView bytes;
  Arrival arrival;  // when its last byte was read
};

// One epoch, as its 83 closed it.
struct EpochEvent {
  const Epoch& epoch;
  const EpochFacts& facts;
  ByteView fix;       // the 81 the epoch took
  ByteView time;      // the 82
  ByteView tracking;  // the 83 that closed it
  Arrival time_arrival;  // when the 82's last byte was read
  Arrival arrival;       // when the 83's last byte was read
  // The measurement point of the second the epoch's 82 came in: when the first byte of its
  // burst reached the host (burst_start.h). None when it was not measured; given to one epoch.
  std::optional<std::chrono::system_clock::time_point> second_start = std::nullopt;
};

enum class LineEvent : std::uint8_t {
  lost,  // a read error or hang-up closed the line (or the first open failed)
  back,  // bytes come again after a loss (or after a first open that failed)
};

// Where an output sends frames to the receiver: whole frames, in order, never mixed with the
// daemon's own requests.
class Transmitter {
 public:
  virtual ~Transmitter() = default;
  // Queues one whole frame for the line. False when the line is down (the frame is dropped).
  virtual bool send(ByteView frame) = 0;
};

class Output {
 public:
  virtual ~Output() = default;

  // The receiver's bytes in order, every one of them (garbage and damaged frames too), in
  // pieces that end where a frame ends or where the reader is hunting: a piece never holds part
  // of a frame that continues in the next.
  virtual void bytes(ByteView) {}
  // Every good frame, after bytes() gave the piece it ends.
  virtual void frame(const FrameEvent&) {}
  // A frame the reader refused (a bad checksum, line feed or length; `overflow`: too long for
  // its buffer); the reader hunts again.
  virtual void frame_dropped(bool /*overflow*/) {}
  // Each assembled epoch, after frame() gave its 83.
  virtual void epoch(const EpochEvent&) {}
  virtual void line(LineEvent) {}

  // The descriptor to wait on ({-1} for none) and, after the wait, what it saw (0 after a
  // wait that saw nothing of it or timed out). `transmitter` takes frames for the receiver.
  virtual pollfd poll_entry() const { return {-1, 0, 0}; }
  virtual void serve(short /*revents*/, bool /*timed_out*/, Transmitter& /*transmitter*/) {}
  // True while the output holds part of a frame for the receiver: the daemon's own requests
  // wait for its end (for a while), so the receiver gets the two in the order they were begun.
  virtual bool frame_pending() const { return false; }
  // The longest the daemon's wait may last for this output's sake (a retry or look that is
  // due), in milliseconds; -1 for no limit.
  virtual int wait_limit_ms() const { return -1; }

  // A failed output that must end the daemon (standard output). Said on the log by the output.
  virtual bool fatal() const { return false; }
  // An output whose work is done (a calibration): the daemon ends, status 0.
  virtual bool done() const { return false; }
  // At the end of the run (a signal, or a fatal output): flush and close.
  virtual void finish() {}
};

}  // namespace qx::qxd
