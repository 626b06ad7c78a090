/*
 * Carries the receiver's bytes to the program that has the pty open, and that program's valid
 * commands to the transmitter. bytes() queues a piece and tries to write it at once; serve() reads
 * the client, notices its going and writes what still waits. Both depend on client_, which
 * look_for_client() refreshes from the pty. Client bytes are counted in fed_ until the reader
 * reaches a verdict on them.
 */
#include "raw_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "commands.h"
#include "master_end.h"

namespace qx::qxd {
namespace {

// Client bytes read in one pass at most, so a client that writes without end cannot hold the
// daemon.
constexpr std::size_t kReadBudget = 64 * 1024;

// Reads the type at index 4, so the frame must have at least five bytes.
std::string command_text(ByteView frame) {
  char text[48];
  std::snprintf(text, sizeof text, "command 0x%02X (%zu bytes)", frame[4], frame.size());
  return text;
}

}  // namespace

void RawPtyOutput::look_for_client() {
  const bool open = pty_.peer_open();
  if (open == client_) return;
  if (!open) {
    client_gone();
    return;
  }
  client_ = true;
  pty_.make_peer_raw();
  reader_.clear();
  fed_ = 0;
  client_pieces_dropped_ = 0;
  client_bytes_dropped_ = 0;
  log_ << "qxd: a program opened the raw pty\n" << std::flush;
}

void RawPtyOutput::client_gone() {
  client_ = false;
  queue_.clear();
  // A frame cut short by the close never gets a verdict, so its bytes are counted as dropped here.
  bytes_dropped_ += fed_;
  client_bytes_dropped_ += fed_;
  fed_ = 0;
  reader_.clear();
  log_ << "qxd: the program on the raw pty closed it";
  if (client_bytes_dropped_ != 0 || client_pieces_dropped_ != 0) {
    log_ << " (dropped: " << client_bytes_dropped_ << " bytes it wrote that were no host command, "
         << client_pieces_dropped_ << " pieces of the receiver's it did not read in time)";
  }
  log_ << '\n' << std::flush;
}

void RawPtyOutput::bytes(ByteView piece) {
  if (!client_) look_for_client();
  if (!client_) return;
  // With 4000 bytes waiting, a piece of 96 still fits and one of 97 is dropped whole.
  if (queue_.size() + piece.size() > kQueueLimit) {
    ++pieces_dropped_;
    ++client_pieces_dropped_;
    return;
  }
  queue_.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  flush();
}

void RawPtyOutput::flush() { write_pending(pty_.master_fd(), queue_); }

pollfd RawPtyOutput::poll_entry() const {
  return master_entry(pty_.master_fd(), client_, !queue_.empty());
}

void RawPtyOutput::serve(short revents, bool timed_out, Transmitter& transmitter) {
  const auto now = now_();
  if (timed_out || (!client_ && now >= next_look_)) {
    next_look_ = now + kLookInterval;
    look_for_client();
    if (!client_) return;
    // The wait did not watch the pty for a client found just now, so its events say nothing: try
    // both directions.
    revents = static_cast<short>(revents | POLLIN | POLLOUT);
  }
  if (!client_ || revents == 0) return;
  // Bytes the client wrote before it closed are still read.
  if ((revents & POLLIN) != 0) read_client(transmitter);
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    look_for_client();
    if (!client_) return;
  }
  if ((revents & POLLOUT) != 0) flush();
}

void RawPtyOutput::read_client(Transmitter& transmitter) {
  std::uint8_t buffer[4096];
  for (std::size_t budget = kReadBudget; budget > 0;) {
    const ssize_t n = ::read(pty_.master_fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: all read; EIO: the client closed (the next wait tells)
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
      ++fed_;
      if (reader_.feed(buffer[i]) == FrameReader::Feed::frame) {
        on_client_frame(reader_.frame(), transmitter);
      } else if (reader_.index() == 0) {
        // Index 0 without a frame means that nothing is begun: all bytes since the last verdict
        // were garbage.
        bytes_dropped_ += fed_;
        client_bytes_dropped_ += fed_;
        fed_ = 0;
      }
    }
    // The min() keeps the unsigned budget from wrapping below zero.
    budget -= std::min(budget, count);
    if (count < sizeof buffer) return;
  }
}

void RawPtyOutput::on_client_frame(ByteView frame, Transmitter& transmitter) {
  const bool command = host_command_total(frame[4]) == frame.size();
  // With 13 bytes fed, a 10-byte command leaves 3 dropped; a frame that is no command loses all
  // 13.
  const std::uint64_t dropped = fed_ - (command ? frame.size() : 0);
  bytes_dropped_ += dropped;
  client_bytes_dropped_ += dropped;
  fed_ = 0;
  if (!command) return;
  if (transmitter.send(frame)) {
    ++commands_sent_;
    log_ << "qxd: raw pty: " << command_text(frame) << " sent to the receiver\n" << std::flush;
  } else {
    // Such a command is logged but not added to the dropped bytes.
    log_ << "qxd: raw pty: " << command_text(frame) << " dropped: the receiver's line is down\n"
         << std::flush;
  }
}

}  // namespace qx::qxd
