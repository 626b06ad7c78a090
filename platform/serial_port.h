// The serial line to the receiver, as the programs see it: the operations of a PC serial kit
// (open with settings, receive/transmit buffer state, read one byte, write a block, last error).
// Every operation sets last_error(): 0 means none, anything else is an errno-style code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

struct SerialSettings {
  int port_number = 0;            // 0 = COM1, 1 = COM2
  int baud = 9600;                // 1200, 2400, 4800, 9600, 19200
  std::size_t rx_buffer_size = 4096;
  std::size_t tx_buffer_size = 4096;
};

class SerialPort {
 public:
  // Returned by read_byte() when no byte could be read (empty buffer or an error).
  static constexpr int kNoByte = -1;

  virtual ~SerialPort() = default;

  // Opens (or reopens) the port; failure sets last_error() and never throws.
  virtual void open(const SerialSettings& settings) = 0;
  virtual void close() = 0;

  // False when a byte is waiting. A line that is lost or was never opened reports "not empty",
  // so that the next read_byte() sets a non-zero last_error().
  virtual bool rx_empty() = 0;
  // True when nothing is left in the output queue.
  virtual bool tx_empty() = 0;
  // 0..255, or kNoByte (then last_error() tells whether that was an error).
  virtual int read_byte() = 0;
  // Returns the number of bytes accepted.
  virtual std::size_t write_block(std::span<const std::uint8_t> bytes) = 0;
  // Discards everything received and not yet read.
  virtual void flush_rx() = 0;
  virtual int last_error() const = 0;
  // A descriptor that polls readable when bytes may be waiting, or -1 when there is none
  // (a closed or hung-up line: the caller then waits on its other inputs with a timeout).
  virtual int poll_fd() const = 0;
  // The settings of the last open().
  virtual const SerialSettings& settings() const = 0;
  // Asks that poll_fd() poll readable only once `bytes` (1..255) are waiting: a caller that
  // knows how much of a frame is still to come is then not woken for every byte of it. A lost
  // line still wakes a wait at once, and a read still returns whatever is there. Kept across
  // close() and open(). A port that cannot do this ignores it (the default).
  virtual void set_wake_threshold(std::size_t bytes) { static_cast<void>(bytes); }
};

}  // namespace qx
