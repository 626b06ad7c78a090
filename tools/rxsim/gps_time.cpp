/*
 * Converts between UTC milliseconds, calendar fields, ISO 8601 text and GPS week time. One
 * integer, the milliseconds since 1970, links them: parsing checks the fields and packs them into
 * it, formatting unpacks it, and the GPS conversion moves it to the GPS epoch and adds the leap
 * seconds. Divisions that may meet instants before an epoch round down, so remainders such as the
 * time of day stay non-negative.
 */
#include "gps_time.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace qx::rxsim {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kGpsEpochUnixSeconds = 315'964'800;  // 1980-01-06T00:00:00Z
constexpr std::int64_t kMsPerWeek = 604'800'000;

// The table must stay in ascending date order, because leap_seconds_at keeps the last step it
// finds reached.
struct LeapStep {
  int year, month;  // the step takes effect at 00:00:00 UTC on the 1st of this month
  int gps_minus_utc;
};

// Every leap second since the GPS epoch (IERS bulletin C); none announced after 2017.
constexpr std::array<LeapStep, 18> kLeapSteps{{
    {1981, 7, 1}, {1982, 7, 2}, {1983, 7, 3}, {1985, 7, 4}, {1988, 1, 5}, {1990, 1, 6},
    {1991, 1, 7}, {1992, 7, 8}, {1993, 7, 9}, {1994, 7, 10}, {1996, 1, 11}, {1997, 7, 12},
    {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15}, {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18},
}};

// Rounds toward minus infinity, where / rounds toward zero: -1 ms falls on day -1, not 0, which
// leaves 86399999 ms of that day and so 1969-12-31 23:59:59.999.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12, since it indexes the table; parse_iso8601_utc tests that first in the
// same condition.
int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Reads exactly `width` decimal digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  pos += width;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t days_from_civil(int year, int month, int day) {
  // Years start in March here, so a leap day comes last in its year and shifts no later month;
  // January and February belong to the year before.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  // The fraction is the number of days before month mp, with March as 0: mp 1 gives 155 / 5 = 31.
  // For 1970-01-01, doy is 306 and doe 135080, and with era 4 the result is 584388 + 135080 -
  // 719468 = 0.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

UtcFields utc_fields(std::int64_t unix_ms) {
  const std::int64_t days = floor_div(unix_ms, kMsPerDay);
  std::int64_t ms_of_day = unix_ms - days * kMsPerDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. On the last day of an era, doe 146096, this
  // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400, a year
  // outside the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  UtcFields f;
  f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.year = static_cast<int>(yoe + era * 400 + (f.month <= 2 ? 1 : 0));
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
    if (unix_ms >= days_from_civil(step.year, step.month, 1) * kMsPerDay) leap = step.gps_minus_utc;
  }
  return leap;
}

// 2017-01-01T00:00:00Z lies 1167264000 s after the GPS epoch on the UTC scale; 18 leap seconds
// make it 1167264018, which is week 1930 with tow_ms 18000.
GpsTime gps_time_from_utc(std::int64_t unix_ms) {
  const std::int64_t gps_ms =
      unix_ms - kGpsEpochUnixSeconds * 1000 + std::int64_t{leap_seconds_at(unix_ms)} * 1000;
  GpsTime t;
  t.week = floor_div(gps_ms, kMsPerWeek);
  t.tow_ms = gps_ms - t.week * kMsPerWeek;
  t.seconds_since_epoch = static_cast<double>(gps_ms) / 1000.0;
  return t;
}

std::optional<std::int64_t> parse_iso8601_utc(std::string_view text) {
  UtcFields f;
  std::size_t pos = 0;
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
    // Digits after the third add nothing, since scale has reached 0: .5 gives 500 ms and .1239
    // gives 123.
    int scale = 100;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      f.millisecond += (text[pos] - '0') * scale;
      scale /= 10;
      ++pos;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
  }
  const std::string_view zone = text.substr(pos);
  if (!(zone.empty() || zone == "Z" || zone == "z" || zone == "+00:00" || zone == "+0000" ||
        zone == "-00:00")) {
    return std::nullopt;
  }
  // A leap second written as :60 is refused too, as the POSIX scale has no place for it.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > days_in_month(f.year, f.month) ||
      f.hour > 23 || f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  return unix_ms_from_fields(f);
}

// Milliseconds are dropped, not rounded.
std::string format_iso8601_utc(std::int64_t unix_ms) {
  const UtcFields f = utc_fields(unix_ms);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.year, f.month, f.day,
                f.hour, f.minute, f.second);
  return text;
}

}  // namespace qx::rxsim
