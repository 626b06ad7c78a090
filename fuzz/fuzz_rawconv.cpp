// The whole conversion on arbitrary logs: the fast lines equal the snprintf lines of every
// epoch, and the file conversion (through a temporary file) runs to the end with the same count.
// The input is read as a recipe, so that most inputs hold valid frames of the three types:
// a selector byte, then a frame of type 81, 82 or 83 (body from the input, checksum made right)
// or a run of raw bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert.h"
#include "epoch.h"
#include "frame.h"
#include "frame_recipe.h"
#include "log_frame_scanner.h"
#include "reference_format.h"

namespace {

constexpr std::size_t kTotals[] = {qx::kMsg81Total, qx::kMsg82Total, qx::kMsg83Total};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> log = qx::fuzz::log_from_recipe(data, size, kTotals);
  qx::rawconv::EpochState state;
  qx::LogFrameWalker walker;
  walker.supply(log);
  std::uint64_t epochs = 0;
  char report[qx::rawconv::kMaxLineLength];
  char pvt[qx::rawconv::kMaxLineLength];
  while (auto frame = walker.next()) {
    if (!qx::rawconv::apply_frame(state, *frame)) continue;
    ++epochs;
    const qx::rawconv::LineEnds ends = qx::rawconv::format_epoch(state, report, pvt);
    if (std::string(report, ends.report) != qx::rawconv::test::reference_report_line(state) ||
        std::string(pvt, ends.pvt) != qx::rawconv::test::reference_pvt_line(state)) {
      std::abort();
    }
  }

  // The file path costs a temporary file and three large buffers: one input in sixteen takes it.
  if (size == 0 || data[size - 1] % 16 != 0) return 0;
  std::FILE* input = std::tmpfile();
  if (input == nullptr) return 0;
  if (!log.empty()) std::fwrite(log.data(), 1, log.size(), input);
  std::rewind(input);
  qx::rawconv::OutputFile out;
  qx::rawconv::OutputFile out_pvt;
  if (out.open("/dev/null") && out_pvt.open("/dev/null")) {
    const qx::rawconv::ConvertResult result = qx::rawconv::convert_log(input, out, out_pvt);
    if (result.epochs != epochs || result.bytes_read != log.size() || result.read_failed)
      std::abort();
    if (!out.close() || !out_pvt.close()) std::abort();
  }
  std::fclose(input);
  return 0;
}
