#include "convert.h"

#include "epoch.h"
#include "log_frame_scanner.h"

namespace qx::rawconv {

ConvertResult convert_log(std::FILE* input, OutputFile& report, OutputFile& pvt,
                          const ProgressFn& progress) {
  ConvertResult result;
  report.write(report_header());
  LogFrameScanner scanner(input);
  EpochState state;
  std::uint64_t read_bytes = 0;
  while (std::optional<LogFrameWalker::Frame> frame = scanner.next()) {
    if (apply_frame(state, *frame)) {
      char* report_line = report.reserve(kMaxLineLength);
      char* pvt_line = pvt.reserve(kMaxLineLength);
      const LineEnds ends = format_epoch(state, report_line, pvt_line);
      report.commit(ends.report);
      pvt.commit(ends.pvt);
      ++result.epochs;
      if (report.failed() || pvt.failed()) break;  // a full disk: nothing more can be kept
    }
    // A new block was read: every frame of the blocks before it has been converted.
    if (progress && scanner.bytes_read() != read_bytes) {
      progress(read_bytes, result.epochs);
      read_bytes = scanner.bytes_read();
    }
  }
  result.bytes_read = scanner.bytes_read();
  if (progress) progress(result.bytes_read, result.epochs);
  result.read_failed = scanner.read_failed();
  result.write_failed = report.failed() || pvt.failed();
  return result;
}

}  // namespace qx::rawconv
