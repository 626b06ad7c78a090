/*
 * Moves queued text into a pty's master end, with write_pending() emptying the string and
 * master_entry() asking for POLLOUT while some is left.
 */
#include "master_end.h"

#include <unistd.h>

#include <cerrno>

namespace qx::qxd {

void write_pending(int fd, std::string& pending) {
  while (!pending.empty()) {
    const ssize_t n = ::write(fd, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // full (EAGAIN), or the client just closed
    }
  }
}

pollfd master_entry(int fd, bool client_open, bool bytes_wait) {
  // poll skips a negative descriptor and reports no events for it.
  if (!client_open) return {-1, 0, 0};
  return {fd, bytes_wait ? static_cast<short>(POLLIN | POLLOUT) : static_cast<short>(POLLIN), 0};
}

}  // namespace qx::qxd
