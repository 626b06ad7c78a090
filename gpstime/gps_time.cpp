/*
 * Converts between UTC on the POSIX millisecond scale, calendar fields, GPS week and time of week,
 * and ISO 8601 text. Going to GPS, the leap count is looked up at the UTC instant, added, and the
 * sum split into week and remainder. Coming back, the same table is searched by GPS instant,
 * because there the inserted second has a place of its own. The only shared state is that constant
 * table, and both searches depend on its date order.
 */
#include "gps_time.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace qx {

namespace {

// Entries must stay in ascending date order: leap_seconds_at keeps the last step reached, and
// unix_ms_of_gps_scale stops at the first step still ahead.
struct LeapStep {
  int year, month;  // the step takes effect at 00:00:00 UTC on the 1st of this month
  int gps_minus_utc;
};

// Every leap second since the GPS epoch (IERS Bulletin C); none announced after 2017.
constexpr std::array<LeapStep, 18> kLeapSteps{{
    {1981, 7, 1}, {1982, 7, 2}, {1983, 7, 3}, {1985, 7, 4}, {1988, 1, 5}, {1990, 1, 6},
    {1991, 1, 7}, {1992, 7, 8}, {1993, 7, 9}, {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
}};

std::int64_t step_unix_ms(const LeapStep& step) {
  return days_from_civil(step.year, step.month, 1) * kMsPerDay;
}

// Reads exactly `width` decimal digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t width, int& out) {
  // A failed read leaves both pos and out untouched.
  if (pos + width > text.size()) return false;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // The result needs no check: the characters are known to be digits, and the widths used here, 2
  // and 4, fit an int.
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  pos += width;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Takes milliseconds since the GPS epoch with leap seconds already included. Flooring keeps tow_ms
// non-negative before the epoch: -1 gives week -1 and tow_ms 604799999.
GpsTime gps_time_of(std::int64_t gps_ms) {
  GpsTime t;
  t.week = floor_div(gps_ms, kMsPerWeek);
  t.tow_ms = gps_ms - t.week * kMsPerWeek;
  t.seconds_since_epoch = static_cast<double>(gps_ms) / 1000.0;
  return t;
}

// The fewest whole steps of `period` that bring `value` to or past `bound` (0 when it is there).
std::int64_t steps_to_reach(std::int64_t value, std::int64_t bound, std::int64_t period) {
  if (value >= bound) return 0;
  // Rounds the quotient up: a gap of 1 gives one step, a gap of exactly one period still one, and
  // a period plus 1 gives two.
  return (bound - value + period - 1) / period;
}

}  // namespace

UtcFields utc_fields(std::int64_t unix_ms) {
  const std::int64_t days = floor_div(unix_ms, kMsPerDay);
  // Flooring the day leaves this in 0..86399999 even before 1970: for -1 the day is -1 and the
  // rest 86399999, which is 23:59:59.999 on 1969-12-31.
  std::int64_t ms_of_day = unix_ms - days * kMsPerDay;
  const CivilDate date = civil_from_days(days);
  UtcFields f;
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.hour = static_cast<int>(ms_of_day / 3'600'000);
  ms_of_day %= 3'600'000;
  f.minute = static_cast<int>(ms_of_day / 60'000);
  ms_of_day %= 60'000;
  f.second = static_cast<int>(ms_of_day / 1000);
  f.millisecond = static_cast<int>(ms_of_day % 1000);
  return f;
}

std::int64_t unix_ms_from_fields(const UtcFields& f) {
  return days_from_civil(f.year, f.month, f.day) * kMsPerDay +
         ((static_cast<std::int64_t>(f.hour) * 60 + f.minute) * 60 + f.second) * 1000 +
         f.millisecond;
}

int leap_seconds_at(std::int64_t unix_ms) {
  int leap = 0;
  for (const LeapStep& step : kLeapSteps) {
    // No early exit, so the last step at or before the instant decides the count.
    if (unix_ms >= step_unix_ms(step)) leap = step.gps_minus_utc;
  }
  return leap;
}

GpsTime gps_time_from_utc(std::int64_t unix_ms) {
  return gps_time_of(unix_ms - kGpsEpochUnixMs + std::int64_t{leap_seconds_at(unix_ms)} * 1000);
}

GpsTime gps_time_from_utc_fields(const UtcFields& fields) {
  if (fields.second != 60) return gps_time_from_utc(unix_ms_from_fields(fields));
  // 23:59:60 is the second after 23:59:59, before the step to the new count.
  UtcFields before = fields;
  // Second 59 still takes the old leap count. Adding 1000 ms on the GPS scale then lands in the
  // inserted second, and splitting again carries into the next week if needed.
  before.second = 59;
  const GpsTime t = gps_time_from_utc(unix_ms_from_fields(before));
  return gps_time_of(t.week * kMsPerWeek + t.tow_ms + 1000);
}

namespace {

// UTC of a GPS instant (ms on the GPS scale since 1970, i.e. unix + GPS - UTC), and whether it
// falls in an inserted second: then the result is the count of 23:59:59 plus the fraction.
std::int64_t unix_ms_of_gps_scale(std::int64_t gps_scale_ms, bool& in_leap_second) {
  in_leap_second = false;
  int leap = 0;
  for (const LeapStep& step : kLeapSteps) {
    // The new count holds from 00:00:00 UTC, which is this instant on the GPS scale.
    const std::int64_t from = step_unix_ms(step) + std::int64_t{step.gps_minus_utc} * 1000;
    if (gps_scale_ms >= from) {
      leap = step.gps_minus_utc;
    } else if (gps_scale_ms >= from - 1000) {
      // The last 1000 ms before the new count are the inserted second, and leap still holds the
      // old count. For the first step, at UTC instant S, the GPS-scale range S..S+999 maps to
      // S-1000..S-1, the count of 23:59:59.
      in_leap_second = true;
      return gps_scale_ms - std::int64_t{leap} * 1000 - 1000;
    } else {
      break;
    }
  }
  return gps_scale_ms - std::int64_t{leap} * 1000;
}

}  // namespace

std::int64_t unix_ms_from_gps(std::int64_t week, std::int64_t tow_ms) {
  bool in_leap_second = false;
  return unix_ms_of_gps_scale(kGpsEpochUnixMs + week * kMsPerWeek + tow_ms, in_leap_second);
}

UtcFields utc_fields_from_gps(std::int64_t week, std::int64_t tow_ms) {
  bool in_leap_second = false;
  const std::int64_t unix_ms =
      unix_ms_of_gps_scale(kGpsEpochUnixMs + week * kMsPerWeek + tow_ms, in_leap_second);
  UtcFields f = utc_fields(unix_ms);
  // The count returned for an inserted second is that of 23:59:59, so only the second has to
  // change; date, minute and milliseconds already fit.
  if (in_leap_second) f.second = 60;
  return f;
}

std::int64_t after_week_rollover(std::int64_t unix_ms, std::int64_t not_before_unix_ms) {
  return unix_ms + steps_to_reach(unix_ms, not_before_unix_ms, kWeekRolloverMs) * kWeekRolloverMs;
}

CivilDate after_week_rollover(const CivilDate& date, const CivilDate& not_before) {
  constexpr std::int64_t kPeriodDays = kWeekRolloverWeeks * 7;
  const std::int64_t days = days_from_civil(date.year, date.month, date.day);
  const std::int64_t bound = days_from_civil(not_before.year, not_before.month, not_before.day);
  return civil_from_days(days + steps_to_reach(days, bound, kPeriodDays) * kPeriodDays);
}

std::optional<std::int64_t> parse_iso8601_utc(std::string_view text) {
  UtcFields f;
  std::size_t pos = 0;
  // The || chain stops at the first mismatch, so each read starts where the previous one ended.
  if (!read_digits(text, pos, 4, f.year) || !expect(text, pos, '-') ||
      !read_digits(text, pos, 2, f.month) || !expect(text, pos, '-') ||
      !read_digits(text, pos, 2, f.day)) {
    return std::nullopt;
  }
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) {
    return std::nullopt;
  }
  ++pos;
  if (!read_digits(text, pos, 2, f.hour) || !expect(text, pos, ':') ||
      !read_digits(text, pos, 2, f.minute) || !expect(text, pos, ':') ||
      !read_digits(text, pos, 2, f.second)) {
    return std::nullopt;
  }
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    ++pos;
    int scale = 100;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      f.millisecond += (text[pos] - '0') * scale;
      // The weight runs 100, 10, 1, then 0, so further digits are consumed without effect: ".25"
      // gives 200 + 50 = 250.
      scale /= 10;
      ++pos;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
  }
  // Everything left must be the zone, so trailing text is rejected here. At the end of the text
  // substr gives an empty view, which passes as UTC.
  const std::string_view zone = text.substr(pos);
  if (!(zone.empty() || zone == "Z" || zone == "z" || zone == "+00:00" || zone == "+0000" ||
        zone == "-00:00")) {
    return std::nullopt;
  }
  // Ranges are checked before the conversion because unix_ms_from_fields would carry an impossible
  // date or hour into a neighbouring day.
  if (!is_valid_date(f.year, f.month, f.day) || f.hour > 23 || f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  return unix_ms_from_fields(f);
}

std::string format_iso8601_utc(std::int64_t unix_ms) {
  const UtcFields f = utc_fields(unix_ms);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.year, f.month, f.day,
                f.hour, f.minute, f.second);
  return text;
}

}  // namespace qx
