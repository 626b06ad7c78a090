#include "convert.h"

#include <optional>

#include "epoch.h"
#include "epoch_facts.h"
#include "epoch_gaps.h"
#include "epoch_pairing.h"
#include "gps_time.h"
#include "gpx.h"
#include "log_frame_scanner.h"
#include "sentences.h"
#include "week_rollover.h"

namespace qx::rawconv {

namespace {

bool any_failed(const OutputFile& report, const OutputFile& pvt, const Exports& exports) {
  return report.failed() || pvt.failed() || (exports.nmea != nullptr && exports.nmea->failed()) ||
         (exports.gpx != nullptr && exports.gpx->failed());
}

// The exports' text of one epoch; the facts are worked out once for both.
void export_epoch(const EpochState& state, const EpochFacts& facts, const Exports& exports,
                  nmea::GpxTrack& track) {
  if (exports.nmea != nullptr) {
    char* out = exports.nmea->reserve(nmea::kMaxEpochSentences);
    exports.nmea->commit(nmea::write_sentences(state, facts, out));
  }
  if (exports.gpx != nullptr) {
    char* out = exports.gpx->reserve(nmea::GpxTrack::kMaxPointText);
    exports.gpx->commit(track.add(state, facts, out));
  }
}

// Takes the next epoch into the span: its UTC time, and a gap when the step on UTC from the epoch
// with a time before is one. An epoch whose pairing the check rejected is no point of the rule.
void add_to_span(LogSpan& span, GapRule& gaps, const EpochFacts& facts) {
  if (!facts.utc) return;
  const std::int64_t ms = unix_ms_from_fields(*facts.utc);
  const bool gap = !facts.mispaired && gaps.step(ms);
  if (gap && span.first_ms) ++span.gaps;
  if (!span.first_ms) span.first_ms = ms;
  span.last_ms = ms;
}

}  // namespace

ConvertResult convert_log(std::FILE* input, OutputFile& report, OutputFile& pvt,
                          const ProgressFn& progress, const Exports& exports, LogSpan* span) {
  ConvertResult result;
  report.write(report_header());
  const bool exporting = exports.nmea != nullptr || exports.gpx != nullptr;
  nmea::GpxTrack track;
  PairingCheck pairing;
  if (exports.gpx != nullptr) exports.gpx->write(nmea::GpxTrack::header(exports.track_name,
                                                                        exports.creator));
  LogFrameScanner scanner(input);
  EpochState state;
  std::uint64_t read_bytes = 0;
  GapRule gaps;
  while (std::optional<LogFrameWalker::Frame> frame = scanner.next()) {
    ++result.frames;
    result.frame_bytes += frame->size();
    if (apply_frame(state, *frame)) {
      // The pairing check sees every epoch in order, so its offset is the same for all.
      std::optional<EpochFacts> facts;
      if (exporting || span != nullptr) facts = checked_facts(pairing, state);
      if (facts && exports.week_floor_ms) apply_week_floor(*facts, *exports.week_floor_ms);
      if (span != nullptr) add_to_span(*span, gaps, *facts);
      char* report_line = report.reserve(kMaxLineLength);
      char* pvt_line = pvt.reserve(kMaxLineLength);
      const LineEnds ends = format_epoch(state, report_line, pvt_line);
      report.commit(ends.report);
      pvt.commit(ends.pvt);
      if (exporting) export_epoch(state, *facts, exports, track);
      ++result.epochs;
      if (any_failed(report, pvt, exports)) break;  // a full disk: nothing more can be kept
    }
    // A new block was read: every frame of the blocks before it has been converted.
    if (progress && scanner.bytes_read() != read_bytes) {
      progress(read_bytes, result.epochs);
      read_bytes = scanner.bytes_read();
    }
  }
  if (exports.gpx != nullptr && !exports.gpx->failed()) exports.gpx->write(track.footer());
  result.bytes_read = scanner.bytes_read();
  if (progress) progress(result.bytes_read, result.epochs);
  result.read_failed = scanner.read_failed();
  result.write_failed = any_failed(report, pvt, exports);
  return result;
}

}  // namespace qx::rawconv
