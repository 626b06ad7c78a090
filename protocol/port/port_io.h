// The protocol over a serial port: the monitor's port settings, opening and resetting the port,
// draining it into a FrameReader one frame at a time, sending a command frame, and the decoder's
// reply link to the port. The rest of the protocol (frames, readers, decoder, commands) does no
// I/O and lives in the core beneath this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "commands.h"
#include "frame_reader.h"
#include "message_decoder.h"
#include "serial_port.h"

namespace qx {

// The port settings of the monitor: 4096-byte receive and transmit buffers, 8N1, DTR and RTS on.
SerialSettings port_settings(int port_number, int baud);

// Opens port `port_number` (0 = COM1, 1 = COM2) at `baud`. The outcome is not examined here: a
// port that failed to open shows itself through last_error() on the next read or write.
void port_open(SerialPort& port, int port_number, int baud);

// Closes the port, opens it again with the settings of its last open, and sets skip_next_poll.
void port_reset(SerialPort& port, FrameReader& reader);

// Drains the port into the reader until one frame completes or no byte is waiting. Returns the
// total length T of a valid frame (then at reader.frame()), or 0. A read error or an overflow
// resets the port (port_reset) and returns 0; a partial frame carries over to the next call.
std::uint16_t frame_reader_poll(SerialPort& port, FrameReader& reader);

// Stores the checksum (append_checksum with N = total - 2) and writes the frame.
// Returns the count the port accepted.
std::size_t send_command(SerialPort& port, CommandFrame& frame);

// A ReplyPort that writes to a serial port.
class SerialReplyPort final : public ReplyPort {
 public:
  explicit SerialReplyPort(SerialPort& port) : port_(port) {}
  void write_reply(std::span<const std::uint8_t> frame) override { port_.write_block(frame); }

 private:
  SerialPort& port_;
};

}  // namespace qx
