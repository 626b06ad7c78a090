// The samples' way to chronyd: one datagram a second to its SOCK refclock socket, never
// blocking the daemon's other outputs.
//
// chronyd makes the socket when it starts (as root, with its own umask). Where it is not there
// (no socket, or a socket file nobody listens on) that is said once and the sending is tried
// again each second; so is a socket that this user may not write to ("PATH not writable by user
// NAME": the package's chrony.service drop-in gives it to group qxd). A new kind of failure is
// said again, and the first sample that goes after a failure says so. A chronyd that does not
// read meanwhile (its queue full) loses samples without a word: the next one is a second away.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>

#include "datagram_socket.h"

namespace qx::qxd {

class ChronySender {
 public:
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kRetryInterval{1};

  ChronySender(DatagramSender& socket, std::string path, std::string user, std::ostream& log,
               SteadyNow now = std::chrono::steady_clock::now);

  // One sample; after a failure only once the retry interval has passed (else dropped).
  void send(std::span<const std::uint8_t> record);

  std::uint64_t sent() const { return sent_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  void say_failure(int error);

  DatagramSender& socket_;
  std::string path_;
  std::string user_;
  std::ostream& log_;
  SteadyNow now_;
  int failure_ = 0;      // the errno of the failure said last, 0 while samples go
  bool said_going_ = false;
  std::chrono::steady_clock::time_point next_try_{};
  std::uint64_t sent_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace qx::qxd
