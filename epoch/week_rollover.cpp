/*
 * Moves a UTC date past a floor by way of Unix milliseconds, and reads such a floor from text.
 */
#include "week_rollover.h"

#include <charconv>

namespace qx {

UtcFields after_week_floor(const UtcFields& utc, std::int64_t floor_unix_ms) {
  UtcFields u = utc;
  const bool leap = u.second == 60;
  // Unix time has no second 60: 23:59:60 would turn into midnight of the next day, so the move is
  // made with 59 and the 60 put back.
  if (leap) u.second = 59;
  const std::int64_t at = unix_ms_from_fields(u);
  const std::int64_t moved = after_week_rollover(at, floor_unix_ms);
  if (moved == at) return utc;
  UtcFields out = utc_fields(moved);
  if (leap) out.second = 60;
  out.millisecond = utc.millisecond;
  return out;
}

bool apply_week_floor(EpochFacts& facts, std::int64_t floor_unix_ms) {
  if (!facts.utc) return false;
  const UtcFields moved = after_week_floor(*facts.utc, floor_unix_ms);
  // Comparing the date is enough, since a move is by whole weeks and keeps the time of day.
  const bool changed = moved.year != facts.utc->year || moved.month != facts.utc->month ||
                       moved.day != facts.utc->day;
  facts.utc = moved;
  return changed;
}

std::optional<std::int64_t> parse_week_floor(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    int value = 0;
    const char* first = date.data() + at;
    // from_chars stops quietly at a stray character, so "0a" would read as 0 without this check.
    for (std::size_t i = 0; i < length; ++i) {
      if (first[i] < '0' || first[i] > '9') return std::nullopt;
    }
    std::from_chars(first, first + length, value);
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day || *year < 1980) return std::nullopt;
  const auto utc = utc_from_fields(*year, *month, *day, 0, 0, 0, 0);
  if (!utc) return std::nullopt;
  return unix_ms_from_fields(*utc);
}

}  // namespace qx
