// Arbitrary line bytes into cdu's frame reader: frames handed on must fit its buffer and carry
// a right checksum; reports must be one of the two texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "console_frame_reader.h"
#include "frame.h"

namespace {

class CheckingSink : public qx::ConsoleFrameSink {
 public:
  void on_frame(std::span<const std::uint8_t> frame) override {
    if (frame.size() < 5 || frame.size() > qx::ConsoleFrameReader::kBufferSize ||
        frame[0] != '$' || frame[1] != '$' ||
        qx::frame_checksum(frame) != frame[frame.size() - 2] ||
        qx::read_be16(&frame[2]) + 4u != frame.size()) {
      __builtin_trap();
    }
  }
  void on_report(const std::string& message) override {
    if (message != "CHECKSUM ERROR" &&
        message.rfind("SPURIOUS CHARACTER(S) RECEIVED - ", 0) != 0) {
      __builtin_trap();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckingSink sink;
  qx::ConsoleFrameReader reader(sink);
  for (std::size_t i = 0; i < size; ++i) reader.feed(data[i]);
  return 0;
}
