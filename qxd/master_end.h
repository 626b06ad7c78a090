// What the pty outputs (NMEA, raw) do alike at a pty's master end: write what waits as far as
// the master takes it, and say what to wait on.
#pragma once

#include <poll.h>

#include <string>

namespace qx::qxd {

// Writes `pending` to `fd` as far as it takes it and erases what went; the rest waits for room
// (or for a client that just closed: the next wait tells).
void write_pending(int fd, std::string& pending);

// The entry to wait on: the master for the client's bytes and its going, and for room while
// bytes wait; fd -1 while no client has the pty open (a hung-up master would wake every wait).
pollfd master_entry(int fd, bool client_open, bool bytes_wait);

}  // namespace qx::qxd
