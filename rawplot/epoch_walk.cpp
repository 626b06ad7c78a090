/*
 * Turns a raw log into the epochs the plots draw, and time arguments into UTC seconds. Both log
 * readers rewind the file, pull frames from a scanner and feed them into one running epoch until
 * add_to_epoch reports it done; its facts then get the optional week floor. walk_log goes on to
 * filter by UTC time, mark gaps and call back, while first_utc stops at the first time it finds. A
 * bare time of day needs such a reference time before it can be resolved.
 */
#include "epoch_walk.h"

#include <cstdio>

#include "civil_date.h"
#include "epoch_gaps.h"
#include "epoch_pairing.h"
#include "log_frame_scanner.h"
#include "week_rollover.h"

namespace qx::rawplot {

namespace {

constexpr std::int64_t kDay = 86400;

// Reads "D" digits into `value`; true when all of them are digits.
bool digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "HH:MM" or "HH:MM:SS" from `at` to the end (a trailing Z allowed when `zone`).
bool clock_fields(const std::string& text, std::size_t at, bool zone, int& h, int& m, int& s) {
  std::size_t end = text.size();
  if (zone && end > at && (text[end - 1] == 'Z' || text[end - 1] == 'z')) --end;
  const std::size_t length = end - at;
  s = 0;
  // Once the length is 5 or 8, the fixed offsets below stay inside the text.
  if (length != 5 && length != 8) return false;
  if (!digits(text, at, 2, h) || text[at + 2] != ':' || !digits(text, at + 3, 2, m)) return false;
  if (length == 8 && (text[at + 5] != ':' || !digits(text, at + 6, 2, s))) return false;
  return h <= 23 && m <= 59 && s <= 59;
}

}  // namespace

UtcSeconds utc_seconds(const UtcFields& t) {
  return days_from_civil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

WalkResult walk_log(std::FILE* log, const TimeSelection& selection,
                    const std::function<void(const PlotEpoch&)>& on_epoch,
                    const ReadProgress& progress) {
  WalkResult result;
  // An error flag left on the stream by an earlier read would outlast the seek, so it is cleared
  // first.
  std::clearerr(log);
  if (std::fseek(log, 0, SEEK_SET) != 0) {
    result.read_failed = true;
    return result;
  }
  LogFrameScanner scanner(log);
  Epoch epoch;
  PairingCheck pairing;
  GapRule gaps;
  bool have_previous = false;
  UtcSeconds previous = 0;
  std::uint64_t reported = 0;
  while (const std::optional<LogFrameWalker::Frame> frame = scanner.next()) {
    // Several frames can come out of one block, so progress is reported only when the byte count
    // has moved.
    if (progress && scanner.bytes_read() != reported) {
      reported = scanner.bytes_read();
      progress(reported);
    }
    ++result.frames;
    if (!add_to_epoch(epoch, *frame)) continue;
    ++result.epochs;
    // Runs before the UTC and time filters, so the pairing check sees every completed epoch in log
    // order.
    EpochFacts facts = checked_facts(pairing, epoch);
    if (selection.week_floor_ms) apply_week_floor(facts, *selection.week_floor_ms);
    if (!facts.utc) {
      ++result.without_utc;
      continue;
    }
    const UtcSeconds t = utc_seconds(*facts.utc);
    if (!selection.contains(t)) continue;
    // The one clock of the plots is UTC (only epochs with it are drawn); an epoch whose pairing
    // was rejected is no point of the gap rule and has no position.
    if (facts.mispaired) {
      on_epoch(PlotEpoch{epoch, facts, t, false, previous, std::nullopt, std::nullopt});
      continue;
    }
    // step stands first in the && so that the rule also takes in the first point, which itself is
    // never a gap.
    const bool gap = gaps.step(t * 1000) && have_previous;
    // Refers to epoch and facts, which change or end with this pass, so the callback must copy
    // what it keeps.
    PlotEpoch plotted{epoch, facts, t, gap, previous, facts.position, facts.velocity};
    if (facts.fix.kind == FixKind::none) {
      const EpochFacts held = held_facts(epoch);
      if (!plotted.position) plotted.position = held.position;
      plotted.velocity = held.velocity;
    }
    on_epoch(plotted);
    previous = t;
    have_previous = true;
  }
  if (progress) progress(scanner.bytes_read());
  result.read_failed = scanner.read_failed();
  return result;
}

std::optional<UtcSeconds> first_utc(std::FILE* log, std::optional<std::int64_t> week_floor_ms) {
  std::clearerr(log);
  if (std::fseek(log, 0, SEEK_SET) != 0) return std::nullopt;
  LogFrameScanner scanner(log);
  Epoch epoch;
  while (const std::optional<LogFrameWalker::Frame> frame = scanner.next()) {
    if (!add_to_epoch(epoch, *frame)) continue;
    EpochFacts facts = epoch_facts(epoch);
    if (week_floor_ms) apply_week_floor(facts, *week_floor_ms);
    if (facts.utc) return utc_seconds(*facts.utc);
  }
  return std::nullopt;
}

UtcSeconds TimeArgument::resolve(UtcSeconds reference) const {
  if (!time_of_day) return value;
  // Division truncates toward zero, so a time before 1970 may need one day less: -1 / 86400 is 0,
  // but -1 lies in day -1.
  const std::int64_t day = reference / kDay - (reference % kDay < 0 ? 1 : 0);
  UtcSeconds t = day * kDay + value;
  // With reference 100000 (day 1, 03:46:40) and value 3600, t is 90000, which is earlier, so the
  // result is the next day's 176400.
  if (t < reference) t += kDay;
  return t;
}

std::optional<TimeArgument> parse_time_argument(const std::string& text) {
  int h = 0, m = 0, s = 0;
  // A full date and time has at least 16 characters, so it cannot pass as a clock of 5 or 8.
  if (clock_fields(text, 0, false, h, m, s)) return TimeArgument{true, h * 3600 + m * 60 + s};
  int year = 0, month = 0, day = 0;
  if (text.size() < 11 || !digits(text, 0, 4, year) || text[4] != '-' ||
      !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day) ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' '))
    return std::nullopt;
  if (!clock_fields(text, 11, true, h, m, s)) return std::nullopt;
  // The same calendar check as the exports' times (31 April, 29 February of 2025 ...).
  const std::optional<UtcFields> t = utc_from_fields(year, month, day, h, m, s, 0);
  if (!t) return std::nullopt;
  return TimeArgument{false, utc_seconds(*t)};
}

}  // namespace qx::rawplot
