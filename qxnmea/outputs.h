// Where the bridge's NMEA goes: the pty that NMEA clients open, and standard output.
//
// The pty is served without ever blocking the bridge: an epoch's sentences go to the master end
// as far as it takes them, the rest when the host reads on; a host that stops reading loses
// whole epochs (never part of a sentence) once a few are waiting. While no host has the pty
// open nothing is written (a host that comes later starts with the next epoch, not with old
// ones). What a host writes (gpsd sends probe strings to find out what it talks to) is read and
// dropped, so the host never finds the line full.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "linked_pty.h"

namespace qx::qxnmea {

class PtyOutput {
 public:
  // Sentences waiting for a slow host, at most: a few epochs.
  static constexpr std::size_t kPendingLimit = 8192;

  explicit PtyOutput(LinkedPty& pty) : pty_(pty) {}

  // One epoch's sentences. Without a known host, first looks whether one came.
  void put(std::string_view text);
  // What to wait on: the master end for the host's bytes and its going (and for room while
  // sentences wait); fd -1 while no host has the pty open (a hung-up master would wake every
  // wait at once).
  pollfd poll_entry() const;
  // After a wait: `revents` of poll_entry()'s descriptor. Reads and drops what the host wrote,
  // writes what waits, notes a host that went.
  void serve(short revents);
  // After a wait that timed out: looks for a host that came, and serves it.
  void check();

  bool host_known() const { return host_; }
  std::uint64_t epochs_dropped() const { return epochs_dropped_; }
  std::uint64_t bytes_discarded() const { return bytes_discarded_; }

 private:
  void look_for_host();
  void drain();
  void flush();

  LinkedPty& pty_;
  bool host_ = false;  // a host had the pty open when last looked
  std::string pending_;
  std::uint64_t epochs_dropped_ = 0;
  std::uint64_t bytes_discarded_ = 0;
};

// Standard output (or any descriptor): everything is written, in order. While the descriptor is
// full the write waits for room, asking `stopping` (a signal to end) a few times a second.
class FdOutput {
 public:
  FdOutput(int fd, std::function<bool()> stopping) : fd_(fd), stopping_(std::move(stopping)) {}

  // False when the write failed (error() is its errno, EINTR when `stopping` stopped it).
  bool put(std::string_view text);
  int error() const { return error_; }

 private:
  int fd_;
  std::function<bool()> stopping_;
  int error_ = 0;
};

}  // namespace qx::qxnmea
