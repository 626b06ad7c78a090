/*
 * Reads a log once from start to end and turns it into summary figures and, on request, archive
 * rows and a digest. Blocks go to a frame walker, its frames are gathered into an epoch, and each
 * finished epoch is checked, date-corrected and then handed to the counters, the gap rule and the
 * track builder. All of these keep state from one epoch to the next, so epochs must reach them in
 * log order. LogFigures::add merges the figures of several logs afterwards.
 */
#include "log_scan.h"

#include <algorithm>
#include <span>

#include "epoch_gaps.h"
#include "epoch_pairing.h"
#include "log_frame_scanner.h"
#include "sha256.h"
#include "track_segments.h"
#include "week_rollover.h"

namespace qx::rawarch {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// A knot is 1852 m an hour, so 10 knots are about 5.14 m/s.
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr std::uint8_t kFirstType = 0x81;
constexpr std::uint8_t kLastType = 0x86;

// The run of the track being built, kept as a row once it has two points.
class TrackRows {
 public:
  explicit TrackRows(std::vector<TrackRow>& rows) : rows_(rows) {}

  // Closing comes first because one step can both end a run and carry the first point of the next.
  // A step with a point must come with a position, which is read unchecked.
  void add(const TrackStep& step, const EpochFacts& facts) {
    if (step.closes) close();
    if (!step.point) return;
    current_.points.push_back({facts.position->longitude_deg, facts.position->latitude_deg});
    // A point without UTC still joins the line; the times span the points that have one.
    if (facts.utc) {
      if (!current_.first_utc) current_.first_utc = facts.utc;
      current_.last_utc = facts.utc;
    }
  }

  // A run of one point makes no line and is dropped. The reset is needed in both cases, as a
  // moved-from row must not be built on.
  void close() {
    if (current_.points.size() >= 2) rows_.push_back(std::move(current_));
    current_ = TrackRow();
  }

 private:
  std::vector<TrackRow>& rows_;
  TrackRow current_;
};

// Call it only when the facts hold a position.
EpochRow epoch_row(const Epoch& epoch, const EpochFacts& facts) {
  EpochRow row;
  row.latitude_deg = facts.position->latitude_deg;
  row.longitude_deg = facts.position->longitude_deg;
  row.utc = facts.utc;
  row.fix = facts.fix.kind;
  row.fix_sats = static_cast<std::uint8_t>(facts.fix_sats);
  // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
  row.tracked = static_cast<std::uint8_t>(std::min<std::uint16_t>(epoch.tracked, 255));
  row.pdop = static_cast<std::uint16_t>(facts.pdop);
  row.hdop = static_cast<std::uint16_t>(facts.hdop);
  row.vdop = static_cast<std::uint16_t>(facts.vdop);
  row.height_m = facts.altitude_m;
  if (facts.velocity) {
    row.speed_ms = facts.velocity->knots * kMetresPerSecondPerKnot;
    // A magnetic course is left out, so the column never mixes two norths.
    if (!facts.velocity->course_magnetic) row.course_deg = facts.velocity->course_deg;
  }
  row.error_estimate = epoch.err;
  return row;
}

// The summary's gaps: the gap rule on the log's one clock over its epochs, each new fix (81 time
// of week) a point. An epoch that repeats the fix before it (no new fix yet) is not a point, so a
// time without fixes shows as the step to the next fix, and a hole in the log as a step of its
// length; neither is one whose pairing the check rejected.
class FixGaps {
 public:
  void add(const Epoch& epoch, const EpochFacts& facts, LogFigures& figures) {
    // have_ lets a first epoch with time of week 0 through, since last_tow_ also starts at 0.
    if (facts.mispaired || (have_ && epoch.tow == last_tow_)) return;
    const std::optional<std::int64_t> time = clock_.time_ms(epoch, facts);
    // Leaves last_tow_ alone, so a repeat of this fix that does have a time can still be the
    // point.
    if (!time) return;
    have_ = true;
    last_tow_ = epoch.tow;
    if (!rule_.step(*time)) return;
    ++figures.gaps;
    figures.longest_gap_ms = std::max(figures.longest_gap_ms, rule_.last_step_ms());
  }

 private:
  GapRule rule_;
  TrackClock clock_;
  bool have_ = false;
  std::int32_t last_tow_ = 0;
};

// The first and last UTC are taken in log order, not as the smallest and largest.
void count_epoch(const EpochFacts& facts, LogFigures& figures) {
  ++figures.epochs;
  if (facts.fix.kind == FixKind::fix_2d || facts.fix.kind == FixKind::fix_3d) ++figures.fixed;
  if (facts.fix.kind == FixKind::dead_reckoning) ++figures.dead_reckoning;
  if (facts.utc) {
    if (!figures.first_utc) figures.first_utc = facts.utc;
    figures.last_utc = facts.utc;
  }
}

}  // namespace

// Whole seconds, the milliseconds cut off: 1999 ms gives 1.
std::int64_t utc_seconds(const UtcTime& t) { return unix_ms_from_fields(t) / 1000; }

// Times widen to the earliest and latest, counts add up, and the longest gap is the larger one: 5
// s and 8 s give 8 s. Time between two logs is not counted as a gap.
void LogFigures::add(const LogFigures& other) {
  bytes += other.bytes;
  if (other.first_utc && (!first_utc || utc_seconds(*other.first_utc) < utc_seconds(*first_utc)))
    first_utc = other.first_utc;
  if (other.last_utc && (!last_utc || utc_seconds(*other.last_utc) > utc_seconds(*last_utc)))
    last_utc = other.last_utc;
  epochs += other.epochs;
  fixed += other.fixed;
  dead_reckoning += other.dead_reckoning;
  gaps += other.gaps;
  longest_gap_ms = std::max(longest_gap_ms, other.longest_gap_ms);
  damaged_bytes += other.damaged_bytes;
  bad_checksum += other.bad_checksum;
  bad_length += other.bad_length;
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] += other.frames[i];
}

// Without `rows` just the figures are filled; the digest, epochs and tracks stay empty.
LogScan scan_log(std::FILE* log, bool rows, std::optional<std::int64_t> week_floor_ms) {
  LogScan scan;
  LogFigures& figures = scan.figures;
  std::vector<std::uint8_t> block(kBlockSize);
  Sha256 digest;
  LogFrameWalker walker;
  Epoch epoch;
  PairingCheck pairing;
  FixGaps gaps;
  TrackSegmenter runs;
  TrackRows tracks(scan.tracks);
  std::uint64_t frame_bytes = 0;
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), log);
    // A count of 0 means the end or a read error; ferror below tells which. After an error the
    // figures cover what was read until then.
    if (count == 0) break;
    const std::span<const std::uint8_t> data(block.data(), count);
    if (rows) digest.update(data);
    figures.bytes += count;
    walker.supply(data);
    // Drained before the next fread writes over the block.
    while (const std::optional<LogFrameWalker::Frame> frame = walker.next()) {
      frame_bytes += frame->size();
      const std::uint8_t type = (*frame)[4];
      // Types 0x81 to 0x86 go to slots 0 to 5, others to slot 6: 0x83 counts in slot 2.
      ++figures.frames[type >= kFirstType && type <= kLastType ? type - kFirstType : 6];
      // An epoch takes shape over several frames; one still unfinished when the log ends is not
      // counted.
      if (!add_to_epoch(epoch, *frame)) continue;
      EpochFacts facts = checked_facts(pairing, epoch);
      // Must precede the calls below, which all use the corrected time.
      if (week_floor_ms) apply_week_floor(facts, *week_floor_ms);
      count_epoch(facts, figures);
      gaps.add(epoch, facts, figures);
      if (!rows) continue;
      // Epochs without a position go in too, though they get no row in the layer.
      const TrackStep step = runs.add(epoch, facts);
      tracks.add(step, facts);
      if (facts.position) scan.epochs.push_back(epoch_row(epoch, facts));
    }
  }
  scan.read_failed = std::ferror(log) != 0;
  // The last run has no later step to close it.
  tracks.close();
  // All bytes outside the returned frames, a cut-off tail included: 1000 read and 940 in frames
  // leave 60.
  figures.damaged_bytes = figures.bytes - frame_bytes;
  figures.bad_checksum = walker.bad_checksum();
  figures.bad_length = walker.bad_length();
  figures.cut_end = walker.pending() > 0;
  if (rows) scan.sha256 = to_hex(digest.finish());
  return scan;
}

}  // namespace qx::rawarch
