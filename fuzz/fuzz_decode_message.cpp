// Arbitrary bytes as one frame into decode_message (the input is the whole frame, so a read
// past its end is caught), with every link in place: almanac store, traffic indicator, reply.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fake_serial_port.h"
#include "message_decoder.h"
#include "port_io.h"

namespace {

class CountingAlmanac : public qx::AlmanacStore {
 public:
  void store_almanac(std::span<const std::uint8_t> frame) override {
    if (frame.size() < 1032) __builtin_trap();
  }
};

class CountingTraffic : public qx::TrafficIndicator {
 public:
  void traffic_indicator_show(std::span<const std::uint8_t> frame,
                              qx::TrafficDirection) override {
    if (frame.size() != 10) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::ReceiverState state;
  qx::FakeSerialPort port;
  qx::SerialReplyPort reply(port);
  CountingAlmanac almanac;
  CountingTraffic traffic;
  const qx::DecoderLinks links{&almanac, &traffic, &reply};
  const std::span<const std::uint8_t> frame(data, size);
  if (qx::decode_message(frame, state, links) != 1) __builtin_trap();
  // A second pass over the same state, as the main loop keeps it between frames.
  qx::decode_message(frame, state, links);
  if (!port.sent().empty() && port.sent().size() != 20) __builtin_trap();
  return 0;
}
