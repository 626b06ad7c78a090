// Any bytes from a host: split into frames, obeyed by the simulated receiver between epochs.
// Every reply must be a whole frame with a right checksum and line feed.
#include <cstdio>
#include <cstdlib>

#include "frame.h"
#include "frame_splitter.h"
#include "receiver.h"

namespace {

qx::rxsim::ReceiverConfig make_config() {
  qx::rxsim::ReceiverConfig config;
  config.start = {37.752, -122.5, 10.0};
  config.start_utc_ms = 1348768800000;  // 2012-09-27T18:00:00Z
  if (std::FILE* f = std::fopen(RXSIM_SAMPLE_ALMANAC, "rb")) {
    if (std::fread(config.almanac_frame.data(), 1, config.almanac_frame.size(), f) != 1032) {
      config.almanac_frame = {};
    }
    std::fclose(f);
  }
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qx::rxsim::ReceiverConfig config = make_config();
  qx::rxsim::Receiver receiver(config);
  const qx::rxsim::Receiver::Sink check = [](qx::rxsim::Frame f) {
    if (f.size() < 8 || f[0] != '$' || f[1] != '$' || f.back() != qx::kLineFeed ||
        qx::frame_checksum(f) != f[f.size() - 2] ||
        ((std::size_t{f[2]} << 8) | f[3]) + 4 != f.size()) {
      std::abort();
    }
  };
  qx::rxsim::FrameSplitter splitter([&](std::span<const std::uint8_t> frame) {
    receiver.handle_command(frame, check);
    receiver.advance(1000, check);
  });
  receiver.advance(0, check);
  splitter.push(std::span<const std::uint8_t>(data, size));
  return 0;
}
