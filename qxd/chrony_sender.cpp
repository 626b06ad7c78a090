/*
 * Passes each sample straight to the socket and, after a failure other than a full queue, drops
 * samples until the retry time has passed. Nothing is queued, so a dropped sample is gone. The
 * stored errno both holds back sending and decides when a message is logged.
 */
#include "chrony_sender.h"

#include <cerrno>
#include <cstring>

namespace qx::qxd {

ChronySender::ChronySender(DatagramSender& socket, std::string path, std::string user,
                           std::ostream& log, SteadyNow now)
    : socket_(socket), path_(std::move(path)), user_(std::move(user)), log_(log), now_(std::move(now)) {}

void ChronySender::send(std::span<const std::uint8_t> record) {
  const auto now = now_();
  if (failure_ != 0 && now < next_try_) {
    ++dropped_;
    return;
  }
  const int error = socket_.send_to(path_, record);
  if (error == 0) {
    ++sent_;
    if (failure_ != 0 || !said_going_) {
      log_ << "qxd: time samples go to chronyd at " << path_ << '\n' << std::flush;
      said_going_ = true;
    }
    failure_ = 0;
    return;
  }
  ++dropped_;
  // Leaves failure_ and next_try_ untouched, so a full queue starts no retry pause.
  if (error == EAGAIN || error == ENOBUFS) return;  // chronyd is there but busy
  next_try_ = now + kRetryInterval;
  // Compared before failure_ is overwritten, so a repeated errno stays silent.
  if (error != failure_) say_failure(error);
  failure_ = error;
}

void ChronySender::say_failure(int error) {
  log_ << "qxd: ";
  switch (error) {
    case ENOENT:
    case ECONNREFUSED:
      log_ << "no chronyd at " << path_ << " (" << std::strerror(error)
           << "): is chronyd running with refclock SOCK " << path_ << "?";
      break;
    case EACCES:
    case EPERM:
      log_ << path_ << " not writable by user " << user_;
      break;
    default:
      log_ << "cannot send time samples to " << path_ << ": " << std::strerror(error);
  }
  log_ << "; trying again every second\n" << std::flush;
}

}  // namespace qx::qxd
