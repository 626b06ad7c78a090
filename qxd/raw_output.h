// The raw output (--raw): a second pty that carries the receiver's bytes as they came, so that
// datadisp and cdu work through the daemon while other outputs run.
//
// - To the client: the receiver's bytes in order, in the daemon's pieces (whole frames, or
//   bytes between frames). Nothing is written while no program has the pty open (no backlog
//   for one that comes later). Up to 4 KiB wait for a client that reads slowly; a piece begun
//   is always finished, and one that would overflow that is dropped whole and counted, so a
//   client that stops reading loses whole frames, never part of one.
// - From the client: its bytes go through a frame reader; a frame of a host command type
//   (0x01-0x07, at that command's length) whose checksum and line feed are right goes to the
//   receiver whole, said on the log with its type and length. Everything else (garbage, a cut
//   frame, a bad checksum, the receiver's own frames echoed back) is dropped and counted.
// - At each new client the pty is put back in raw 8N1 from the daemon's side, so a program that
//   leaves echo on cannot send the receiver's frames back to it. A rate the client sets changes
//   nothing: the daemon keeps the line's rate.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "frame_reader.h"
#include "linked_pty.h"
#include "output.h"

namespace qx::qxd {

class RawPtyOutput : public Output {
 public:
  static constexpr std::size_t kQueueLimit = 4096;
  // How often a client that came is looked for while the receiver is silent.
  static constexpr std::chrono::milliseconds kLookInterval{1000};

  RawPtyOutput(LinkedPty& pty, std::ostream& log,
               std::function<std::chrono::steady_clock::time_point()> now =
                   std::chrono::steady_clock::now)
      : pty_(pty), log_(log), now_(std::move(now)) {}

  void bytes(ByteView piece) override;
  // The master end for the client's bytes and its going (and for room while bytes wait);
  // fd -1 while no client has the pty open.
  pollfd poll_entry() const override;
  void serve(short revents, bool timed_out, Transmitter& transmitter) override;
  // Part of a client's frame has come.
  bool frame_pending() const override { return client_ && reader_.index() > 0; }

  bool client_known() const { return client_; }
  std::uint64_t pieces_dropped() const { return pieces_dropped_; }
  std::uint64_t bytes_dropped() const { return bytes_dropped_; }
  std::uint64_t commands_sent() const { return commands_sent_; }

 private:
  void look_for_client();
  void client_gone();
  void read_client(Transmitter& transmitter);
  void on_client_frame(ByteView frame, Transmitter& transmitter);
  void flush();

  LinkedPty& pty_;
  std::ostream& log_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  bool client_ = false;  // a program had the pty open when last looked
  std::string queue_;    // for the client, whole pieces (the first maybe written in part)
  FrameReader reader_;   // the client's bytes
  std::uint64_t fed_ = 0;  // client bytes fed to the reader since the last verdict
  std::chrono::steady_clock::time_point next_look_{};
  std::uint64_t pieces_dropped_ = 0;
  std::uint64_t bytes_dropped_ = 0;
  std::uint64_t commands_sent_ = 0;
  // Of the present client, for the line that says it left.
  std::uint64_t client_pieces_dropped_ = 0;
  std::uint64_t client_bytes_dropped_ = 0;
};

}  // namespace qx::qxd
