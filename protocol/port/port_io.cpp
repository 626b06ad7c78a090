/*
 * Joins a serial port to the frame reader, which takes one byte at a time, and sends finished
 * commands. A poll feeds bytes until the reader gives a verdict and leaves the rest in the port
 * for the next poll. Read errors and overflow share one reset path, which arms a flag that makes
 * the following poll read nothing.
 */
#include "port_io.h"

namespace qx {

SerialSettings port_settings(int port_number, int baud) {
  SerialSettings settings;
  settings.port_number = port_number;
  settings.baud = baud;
  settings.rx_buffer_size = 4096;
  settings.tx_buffer_size = 4096;
  return settings;
}

void port_open(SerialPort& port, int port_number, int baud) {
  port.open(port_settings(port_number, baud));
}

void port_reset(SerialPort& port, FrameReader& reader) {
  // Copied before the close, so reopening does not depend on what the port still reports
  // afterwards.
  const SerialSettings settings = port.settings();
  port.close();
  port_open(port, settings.port_number, settings.baud);
  reader.skip_next_poll = true;
}

std::uint16_t frame_reader_poll(SerialPort& port, FrameReader& reader) {
  if (reader.skip_next_poll) {
    reader.skip_next_poll = false;
    reader.clear();
    return 0;
  }
  while (!port.rx_empty()) {
    const int ch = port.read_byte();
    if (port.last_error() != 0) {
      port_reset(port, reader);
      reader.clear();
      return 0;
    }
    // The port said a byte was waiting but gave none: nothing more to drain this pass.
    if (ch < 0 || ch > 255) return 0;
    switch (reader.feed(static_cast<std::uint8_t>(ch))) {
      case FrameReader::Feed::more:
        break;
      case FrameReader::Feed::frame:
        return reader.frame_total();
      case FrameReader::Feed::dropped:
        return 0;
      case FrameReader::Feed::overflow:
        port_reset(port, reader);
        return 0;
    }
  }
  return 0;
}

std::size_t send_command(SerialPort& port, CommandFrame& frame) {
  // Stored before the write, in the caller's frame, so it stays there even after a short write.
  store_checksum(frame);
  return port.write_block(frame.span());
}

}  // namespace qx
