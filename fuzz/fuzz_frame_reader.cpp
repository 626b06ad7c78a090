// Arbitrary line bytes through the fake port into frame_reader_poll. The first byte chooses how
// the bytes arrive (chunk size) and whether a read error strikes; every frame returned must be
// whole and checked, and every frame is decoded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fake_serial_port.h"
#include "frame.h"
#include "frame_reader.h"
#include "message_decoder.h"
#include "port_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = (data[0] & 0x3F) + 1;
  const bool inject_error = (data[0] & 0x40) != 0;
  const std::span<const std::uint8_t> line(data + 1, size - 1);

  qx::FakeSerialPort port;
  qx::FrameReader reader;
  qx::ReceiverState state;
  qx::port_open(port, 0, 9600);

  std::size_t fed = 0;
  std::size_t polls = 0;
  while (fed < line.size() || port.pending_rx() > 0 || reader.skip_next_poll) {
    if (port.pending_rx() == 0 && fed < line.size()) {
      const std::size_t n = line.size() - fed < chunk ? line.size() - fed : chunk;
      port.feed(line.subspan(fed, n));
      fed += n;
      if (inject_error && fed == n) port.fail_next_read(5);
    }
    const std::uint16_t total = qx::frame_reader_poll(port, reader);
    if (total != 0) {
      const auto frame = reader.frame();
      if (frame.size() != total || total > qx::FrameReader::FRAME_BUFFER_SIZE || total < 5 ||
          frame[0] != '$' || frame[1] != '$' || frame[total - 1] != 0x0A) {
        __builtin_trap();
      }
      std::uint8_t sum = 0;
      for (std::size_t i = 0; i + 2 < total; ++i) sum ^= frame[i];
      if (sum != frame[total - 2]) __builtin_trap();
      qx::decode_message(frame, state);
    }
    if (++polls > 4 * size + 16) __builtin_trap();  // every poll makes progress
  }
  return 0;
}
