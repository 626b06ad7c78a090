// How fast frame_reader_poll turns a long stream of valid frames into frames; the "MB" counter
// reads as MB/s. The port is an in-memory one so the figure is the reader's (with its per-byte
// port calls), not a fake's.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frame.h"
#include "frame_reader.h"
#include "port_io.h"

namespace {

// The vector is held by reference, not copied, so it must outlive the port and stay unchanged
// while it is being read.
class MemoryPort final : public qx::SerialPort {
 public:
  explicit MemoryPort(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // Moves only the read position, so each pass replays the same bytes without copying or
  // allocating.
  void rewind() { pos_ = 0; }

  void open(const qx::SerialSettings& settings) override { settings_ = settings; }
  void close() override {}
  bool rx_empty() override { return pos_ == bytes_.size(); }
  bool tx_empty() override { return true; }
  // Past the end it returns kNoByte and leaves the position alone, so rx_empty stays true until a
  // rewind.
  int read_byte() override { return pos_ < bytes_.size() ? bytes_[pos_++] : kNoByte; }
  std::size_t write_block(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
  // Discards whatever is unread by jumping to the end, which would also end the current pass.
  void flush_rx() override { pos_ = bytes_.size(); }
  int last_error() const override { return 0; }
  int poll_fd() const override { return -1; }
  const qx::SerialSettings& settings() const override { return settings_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
  qx::SerialSettings settings_;
};

// `total` counts the whole frame and must be at least 7. The length field leaves out the first
// four bytes: 74 gives 70, and 1032 gives 1028, stored as 4, 4.
std::vector<std::uint8_t> make_frame(std::uint8_t type, std::size_t total) {
  std::vector<std::uint8_t> frame(total);
  for (std::size_t i = 5; i + 2 < total; ++i) frame[i] = static_cast<std::uint8_t>(i * 37);
  frame[0] = '$';
  frame[1] = '$';
  frame[2] = static_cast<std::uint8_t>((total - 4) >> 8);
  frame[3] = static_cast<std::uint8_t>((total - 4) & 0xFF);
  frame[4] = type;
  frame[total - 1] = 0x0A;
  // Comes last because the header and payload must be in place before they are summed.
  qx::append_checksum(frame, total - 2);
  return frame;
}

// About 1 MB of the receiver's usual traffic: 81, 82, 83 and 84 each second, an almanac now
// and then.
std::vector<std::uint8_t> make_stream() {
  const std::vector<std::vector<std::uint8_t>> second{make_frame(0x81, 50), make_frame(0x82, 16),
                                                      make_frame(0x83, 74), make_frame(0x84, 24)};
  const std::vector<std::uint8_t> almanac = make_frame(0x86, 1032);
  std::vector<std::uint8_t> stream;
  // Size is tested only between seconds, so the stream always ends on a whole frame and a rewind
  // never joins two partial ones. A second is 164 bytes; the loop stops after 6010 of them, with
  // 61 almanacs, at 1048592 bytes.
  for (int s = 0; stream.size() < (std::size_t{1} << 20); ++s) {
    for (const auto& frame : second) stream.insert(stream.end(), frame.begin(), frame.end());
    if (s % 100 == 0) stream.insert(stream.end(), almanac.begin(), almanac.end());
  }
  return stream;
}

void BM_FrameReaderPoll(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = make_stream();
  MemoryPort port(stream);
  qx::FrameReader reader;
  std::size_t frames = 0;
  for (auto _ : state) {
    port.rewind();
    while (!port.rx_empty()) {
      if (qx::frame_reader_poll(port, reader) != 0) ++frames;
    }
    benchmark::DoNotOptimize(reader.frame().data());
  }
  // Without this, a reader that rejected every frame would still report a throughput.
  if (frames == 0) state.SkipWithError("no frame was read");
  const double bytes = static_cast<double>(stream.size()) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameReaderPoll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
