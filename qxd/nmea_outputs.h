// The NMEA outputs: each epoch as the sentences GGA, GSA, GSV, RMC, VTG and ZDA, on the pty that
// NMEA clients open (--nmea) and on standard output (--stdout).
//
// The pty is served without ever blocking the daemon: an epoch's sentences go to the master end
// as far as it takes them, the rest when the host reads on; a host that stops reading loses
// whole epochs (never part of a sentence) once a few are waiting. While no host has the pty
// open nothing is written (a host that comes later starts with the next epoch, not with old
// ones). What a host writes (gpsd sends probe strings to find out what it talks to) is read and
// dropped, so the host never finds the line full.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "linked_pty.h"
#include "output.h"
#include "sentences.h"

namespace qx::qxd {

// The sentences of one epoch.
std::string_view epoch_sentences(const EpochEvent& event, char (&text)[nmea::kMaxEpochSentences]);

class NmeaPtyOutput : public Output {
 public:
  // Sentences waiting for a slow host, at most: a few epochs.
  static constexpr std::size_t kPendingLimit = 8192;
  // How often a host that came is looked for on a line that closes no epoch.
  static constexpr std::chrono::milliseconds kLookInterval{1000};

  NmeaPtyOutput(LinkedPty& pty, std::function<std::chrono::steady_clock::time_point()> now =
                                    std::chrono::steady_clock::now)
      : pty_(pty), now_(std::move(now)) {}

  void epoch(const EpochEvent& event) override;
  // The master end for the host's bytes and its going (and for room while sentences wait); fd
  // -1 while no host has the pty open (a hung-up master would wake every wait at once).
  pollfd poll_entry() const override;
  // Reads and drops what the host wrote, writes what waits, notes a host that went. A host
  // that came is found by the next epoch's sentences, after a wait that timed out, or within a
  // second on a line that is busy without closing epochs (its probes must be read).
  void serve(short revents, bool timed_out, Transmitter& transmitter) override;

  // One epoch's sentences. Without a known host, first looks whether one came.
  void put(std::string_view text);
  bool host_known() const { return host_; }
  std::uint64_t epochs_dropped() const { return epochs_dropped_; }
  std::uint64_t bytes_discarded() const { return bytes_discarded_; }

 private:
  void look_for_host();
  void drain();
  void flush();

  LinkedPty& pty_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  bool host_ = false;  // a host had the pty open when last looked
  std::string pending_;
  std::chrono::steady_clock::time_point next_look_{};
  std::uint64_t epochs_dropped_ = 0;
  std::uint64_t bytes_discarded_ = 0;
};

// Standard output (or any descriptor): everything is written, in order. While the descriptor is
// full the write waits for room, asking `stopping` (a signal to end) a few times a second. A
// write that fails is said on `log` (unless a signal stopped it) and ends the daemon.
class StdoutOutput : public Output {
 public:
  StdoutOutput(int fd, std::ostream& log, std::function<bool()> stopping)
      : fd_(fd), log_(log), stopping_(std::move(stopping)) {}

  void epoch(const EpochEvent& event) override;
  bool fatal() const override { return error_ != 0; }

  // False when the write failed (error() is its errno, EINTR when `stopping` stopped it).
  bool put(std::string_view text);
  int error() const { return error_; }

 private:
  int fd_;
  std::ostream& log_;
  std::function<bool()> stopping_;
  int error_ = 0;
};

}  // namespace qx::qxd
