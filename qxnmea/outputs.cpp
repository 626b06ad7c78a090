#include "outputs.h"

#include <unistd.h>

#include <cerrno>

namespace qx::qxnmea {

void PtyOutput::put(std::string_view text) {
  if (!pty_.peer_open()) {
    pending_.clear();
    return;
  }
  if (pending_.size() + text.size() > kPendingLimit) {
    ++epochs_dropped_;
    return;
  }
  pending_.append(text);
  flush();
}

void PtyOutput::serve() {
  if (!pty_.peer_open()) {
    pending_.clear();  // for a host that is gone
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pty_.master_fd(), buffer, sizeof buffer);
    if (n > 0) {
      bytes_discarded_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read; EIO: the host closed meanwhile
  }
  flush();
}

void PtyOutput::flush() {
  while (!pending_.empty()) {
    const ssize_t n = ::write(pty_.master_fd(), pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // full (EAGAIN) or the host just closed: serve() tells next time
    }
  }
}

pollfd PtyOutput::poll_entry() const {
  if (!pty_.peer_open()) return {-1, 0, 0};
  const short events = pending_.empty() ? POLLIN : static_cast<short>(POLLIN | POLLOUT);
  return {pty_.master_fd(), events, 0};
}

bool FdOutput::put(std::string_view text) {
  while (!text.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 250);
    if (ready <= 0) {
      if (stopping_ && stopping_()) {
        error_ = EINTR;
        return false;
      }
      continue;  // a timeout or EINTR: still full, or a signal that does not end the run
    }
    // Writable, or an error or hang-up that the write reports.
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

}  // namespace qx::qxnmea
