/*
 * Turns each closed epoch into sentences for two kinds of reader. On the pty side put() queues and
 * flushes at once, and serve() carries on with what is left when the descriptor from poll_entry()
 * is ready. The standard output side stays in put() until the text is out, a write fails or the
 * run is stopping, and keeps the error that makes fatal() true.
 */
#include "nmea_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "master_end.h"

namespace qx::qxd {

std::string_view epoch_sentences(const EpochEvent& event,
                                 char (&text)[nmea::kMaxEpochSentences]) {
  // The view returned points into the caller's `text`, so it is good only as long as that buffer.
  const char* end = nmea::write_sentences(event.epoch, event.facts, text);
  return {text, static_cast<std::size_t>(end - text)};
}

void NmeaPtyOutput::epoch(const EpochEvent& event) {
  char text[nmea::kMaxEpochSentences];
  put(epoch_sentences(event, text));
}

void NmeaPtyOutput::look_for_host() {
  host_ = pty_.peer_open();
  if (!host_) pending_.clear();  // for a host that is gone
}

void NmeaPtyOutput::put(std::string_view text) {
  if (!host_) look_for_host();
  if (!host_) return;
  // Tested before anything is appended, so an epoch is queued whole or not at all: with 8000 bytes
  // waiting, 192 more still fit and 193 are dropped.
  if (pending_.size() + text.size() > kPendingLimit) {
    ++epochs_dropped_;
    return;
  }
  pending_.append(text);
  flush();
}

void NmeaPtyOutput::serve(short revents, bool timed_out, Transmitter& /*transmitter*/) {
  const auto now = now_();
  // Without a host poll_entry() gives fd -1, so no event can announce one; the clock does, even
  // when other descriptors keep ending the wait early.
  if (timed_out || (!host_ && now >= next_look_)) {
    next_look_ = now + kLookInterval;
    look_for_host();
    if (!host_) return;
    drain();
    flush();
    return;
  }
  if (!host_ || revents == 0) return;
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    look_for_host();
    if (!host_) return;
  }
  if ((revents & POLLIN) != 0) drain();
  if ((revents & POLLOUT) != 0) flush();
}

void NmeaPtyOutput::drain() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pty_.master_fd(), buffer, sizeof buffer);
    if (n > 0) {
      bytes_discarded_ += static_cast<std::uint64_t>(n);
      if (static_cast<std::size_t>(n) < sizeof buffer) return;  // all there was
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read; EIO: the host closed meanwhile (the next wait tells)
  }
}

void NmeaPtyOutput::flush() { write_pending(pty_.master_fd(), pending_); }

pollfd NmeaPtyOutput::poll_entry() const {
  return master_entry(pty_.master_fd(), host_, !pending_.empty());
}

void StdoutOutput::epoch(const EpochEvent& event) {
  if (error_ != 0) return;
  char text[nmea::kMaxEpochSentences];
  if (put(epoch_sentences(event, text)) || error_ == EINTR) return;
  log_ << "qxd: cannot write to standard output: " << std::strerror(error_) << '\n'
       << std::flush;
}

bool StdoutOutput::put(std::string_view text) {
  while (!text.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 250);
    if (ready <= 0) {
      if (stopping_ && stopping_()) {
        // EINTR marks a stop on request, not a failed write: epoch() logs nothing for it, yet
        // fatal() turns true.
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

}  // namespace qx::qxd
