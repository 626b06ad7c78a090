/*
 * Works out the numbers, texts and colours behind the plots without drawing anything. TimeAxis
 * turns a time into a pixel column, and SeriesReducer folds points into such columns, carrying a
 * joined flag from one point to the next, so its calls must follow the series' order. nice_scale
 * picks round limits through nice_step, and the resulting ValueScale produces its own ticks and
 * labels. Tick placement and calendar text both rest on one floor division, so they agree on where
 * a day starts.
 */
#include "plot_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "civil_date.h"

namespace qx::rawplot {

namespace {

constexpr std::int64_t kDay = 86400;

// Floor division, so times before 1970 fall on the right day too.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // C++ division truncates toward zero, so one is taken off when there is a remainder and the
  // signs differ: -1 / 86400 gives 0, corrected to day -1.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

CivilDate day_of(UtcSeconds t) { return civil_from_days(floor_div(t, kDay)); }

// "14:30" or "14:30:15".
std::string clock_text(UtcSeconds t, bool seconds) {
  // Floor division keeps this within 0..86399 even before 1970: t = -1 gives 86399, shown as
  // 23:59:59.
  const long long s = t - floor_div(t, kDay) * kDay;
  char text[32];
  if (seconds)
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", s / 3600, s / 60 % 60);
  return text;
}

// "03-02"
std::string month_day_text(const CivilDate& d) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d-%02d", d.month, d.day);
  return text;
}

}  // namespace

Rgb fix_kind_colour(FixKind kind) {
  switch (kind) {
    case FixKind::fix_3d: return rgb(0x2E9E44);
    case FixKind::fix_2d: return rgb(0xE89A0C);
    case FixKind::dead_reckoning: return rgb(0x8E44C8);
    case FixKind::none: break;
  }
  return rgb(0x9A9A9A);
}

const char* fix_kind_label(FixKind kind) {
  switch (kind) {
    case FixKind::fix_3d: return "3D";
    case FixKind::fix_2d: return "2D";
    case FixKind::dead_reckoning: return "DR";
    case FixKind::none: break;
  }
  return "no fix";
}

Rgb signal_colour(double fraction) {
  // Five stops of a perceptually even scale, interpolated linearly.
  static constexpr std::array<Rgb, 5> kStops = {rgb(0x440154), rgb(0x3B528B), rgb(0x21918C),
                                                rgb(0x5EC962), rgb(0xFDE725)};
  // Any non-finite fraction, infinity included, counts as 0, because clamp would let a NaN through
  // to the integer cast below.
  const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0) * 4.0;
  // Capped at 3 so that i + 1 stays inside the table: fraction 1 gives f = 4, i = 3 and u = 1,
  // exactly the last stop.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(f), 3);
  const double u = f - static_cast<double>(i);
  const Rgb& a = kStops[i];
  const Rgb& b = kStops[i + 1];
  return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u};
}

TimeAxis::TimeAxis(UtcSeconds first, UtcSeconds last, std::size_t columns)
    : start_(std::min(first, last)),
      end_(std::max(first, last)),
      columns_(std::max<std::size_t>(columns, 1)) {
  // Widening to 30 s on either side also keeps the divisor in offset() from being zero.
  if (end_ == start_) {
    const UtcSeconds middle = start_ + (end_ - start_) / 2;
    start_ = middle - 30;
    end_ = start_ + 60;
  }
}

double TimeAxis::offset(UtcSeconds t) const {
  return static_cast<double>(t - start_) / static_cast<double>(end_ - start_) *
         static_cast<double>(columns_);
}

// Both ends are settled before the cast, since converting a negative double to an unsigned type is
// undefined. The end time itself belongs to the last column, not one past it.
std::size_t TimeAxis::column(UtcSeconds t) const {
  if (t <= start_) return 0;
  if (t >= end_) return columns_ - 1;
  const auto c = static_cast<std::size_t>(offset(t));
  return std::min(c, columns_ - 1);
}

// Needs at least one column; an index past the end goes into the last one. Only a column's first
// point records whether the line continues, so a break between two points of the same column
// leaves no mark.
void SeriesReducer::add(std::size_t column, double value) {
  const auto v = static_cast<float>(value);
  Column& c = columns_[std::min(column, columns_.size() - 1)];
  if (c.count == 0) {
    c.first = c.low = c.high = v;
    c.joined = joined_;
  } else {
    c.low = std::min(c.low, v);
    c.high = std::max(c.high, v);
  }
  c.last = v;
  ++c.count;
  joined_ = true;
  if (!any_) {
    low_ = high_ = value;
    any_ = true;
  } else {
    low_ = std::min(low_, value);
    high_ = std::max(high_, value);
  }
}

// Tries 1, 2, 5 and 10 times the power of ten at or below raw: 30 gives 10, 20, then 50, which is
// returned. The small tolerance keeps a raw that is round but for floating-point error from
// jumping to the next step.
double nice_step(double raw) {
  // Written as a negation so that NaN is caught along with zero and negative values.
  if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw * (1.0 - 1e-9)) return m * power;
  }
  return 10.0 * power;
}

double round_step_below(double raw) {
  if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  // For raw = 30, power is 10 and m is 3, so the result is 20.
  return (m >= 5.0 - 1e-9 ? 5.0 : m >= 2.0 - 1e-9 ? 2.0 : 1.0) * power;
}

// For 3..47 with max_ticks 6 the raw step 8.8 becomes 10 and the limits 0..50, six ticks. Rounding
// both ends outward can add one more: 9..51 gives 0..60, seven ticks.
ValueScale nice_scale(double low, double high, int max_ticks) {
  if (low > high) std::swap(low, high);
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0.0, high = 1.0;
  // A flat range would give a zero step; a constant 40 becomes 38..42.
  if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {
    const double pad = std::max(std::abs(high) * 0.05, 1.0);
    low -= pad;
    high += pad;
  }
  ValueScale scale;
  scale.step = nice_step((high - low) / std::max(max_ticks - 1, 1));
  // The tolerance here and below keeps a limit already on a tick from moving out by a whole step
  // through rounding error.
  scale.low = std::floor(low / scale.step + 1e-9) * scale.step;
  scale.high = std::ceil(high / scale.step - 1e-9) * scale.step;
  // A step of 0.5 has a floored logarithm of -1 and so needs one decimal; steps of 1 and above
  // need none.
  scale.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(scale.step) + 1e-9)));
  return scale;
}

std::vector<double> ValueScale::ticks() const {
  std::vector<double> out;
  const auto count = static_cast<long>(std::llround((high - low) / step));
  // Each tick is computed from its index, so rounding errors do not add up, and the cap bounds the
  // list at 1001 entries.
  for (long i = 0; i <= count && i <= 1000; ++i) out.push_back(low + static_cast<double>(i) * step);
  return out;
}

std::string ValueScale::label(double value) const {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value + 0.0);
  std::string s = text;
  // Small negative values can still round to zero in print: -0.04 with one decimal gives "-0.0",
  // which loses its sign, while "-0.5" keeps it.
  if (s == "-0" || s.rfind("-0.", 0) == 0) {  // a tick at zero never shows as "-0"
    bool zero = true;
    for (char c : s) zero = zero && (c == '-' || c == '0' || c == '.');
    if (zero) s.erase(0, 1);
  }
  return s;
}

// max_ticks must be at least 1, as a step always counts for one tick or more and the doubling
// below would otherwise not end.
std::vector<TimeTick> time_ticks(UtcSeconds first, UtcSeconds last, int max_ticks) {
  static constexpr std::int64_t kSteps[] = {
      1,    2,    5,    10,    15,    30,    60,   120,      300,      600,       900,
      1800, 3600, 7200, 10800, 21600, 43200, kDay, 2 * kDay, 7 * kDay, 14 * kDay, 28 * kDay};
  if (first > last) std::swap(first, last);
  const std::int64_t span = last - first;
  std::int64_t step = kSteps[std::size(kSteps) - 1];
  for (const std::int64_t s : kSteps) {
    // The most multiples of s that a closed span can hold: 3600 s at a step of 600 gives 7.
    if (span / s + 1 <= max_ticks) {
      step = s;
      break;
    }
  }
  while (span / step + 1 > max_ticks) step *= 2;  // beyond a few months
  std::vector<TimeTick> ticks;
  std::int64_t previous_day = 0;
  int previous_year = 0;
  // Starts at the first multiple of step not before first: 61 with step 60 gives 120. Multiples
  // count from 1970, so day steps land on UTC midnight.
  for (std::int64_t t = floor_div(first + step - 1, step) * step; t <= last; t += step) {
    TimeTick tick;
    tick.time = t;
    const std::int64_t day = floor_div(t, kDay);
    const CivilDate date = day_of(t);
    if (step >= kDay) {
      tick.text = month_day_text(date);
      // With steps of a day or more, date holds just the year, on the first tick and wherever the
      // year changes.
      if (ticks.empty() || date.year != previous_year) tick.date = std::to_string(date.year);
    } else {
      tick.text = clock_text(t, step < 60);
      if (ticks.empty() || day != previous_day) tick.date = date_text(t);
    }
    previous_day = day;
    previous_year = date.year;
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

std::string date_text(UtcSeconds t) {
  const CivilDate d = day_of(t);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string utc_text(UtcSeconds t) { return date_text(t) + " " + clock_text(t, true); }

// Negative durations count as 0, and anything below the second unit is dropped, not rounded: 93784
// s gives "1 d 2 h", and 3605 s gives "1 h".
std::string duration_text(std::int64_t seconds) {
  const long long s = std::max<std::int64_t>(seconds, 0);
  // A unit and the next smaller one, the smaller left out when it is 0.
  long long big = s, small = 0;
  const char* big_unit = "s";
  const char* small_unit = "";
  if (s >= kDay)
    big = s / kDay, small = s / 3600 % 24, big_unit = "d", small_unit = "h";
  else if (s >= 3600)
    big = s / 3600, small = s / 60 % 60, big_unit = "h", small_unit = "min";
  else if (s >= 60)
    big = s / 60, small = s % 60, big_unit = "min", small_unit = "s";
  char text[64];
  if (small != 0)
    std::snprintf(text, sizeof text, "%lld %s %lld %s", big, big_unit, small, small_unit);
  else
    std::snprintf(text, sizeof text, "%lld %s", big, big_unit);
  return text;
}

}  // namespace qx::rawplot
