// The drawing data of rawplot's time series, apart from any drawing: the UTC time axis and its
// ticks, round value ticks, the reduction of a long series to one entry per pixel column, and
// the colours that carry meaning (fix kinds, the signal scale).
//
// A series is reduced per column as it is read: each column keeps the first, last, lowest and
// highest value that fell into it, so a week at 1 Hz takes the same memory and the same ink as
// an hour, and no peak is lost. A break (a gap in time, an epoch without the value) is kept as
// "not joined" on the next column that gets a point: no line is drawn across it. A break inside
// one column is narrower than a pixel and shows as that column's vertical stroke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "receiver_epoch.h"

namespace qx::rawplot {

// Seconds since 1970-01-01 00:00:00 UTC.
using UtcSeconds = std::int64_t;

struct Rgb {
  double r = 0.0, g = 0.0, b = 0.0;  // 0..1
  bool operator==(const Rgb&) const = default;
};

// 0xRRGGBB.
constexpr Rgb rgb(std::uint32_t hex) {
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

// The colour of a track point by the fix it had: 3D green, 2D amber, dead reckoning violet, no
// fix grey. Drawn in this order, so the worse kinds stay visible where they overlap.
Rgb fix_kind_colour(FixKind kind);
const char* fix_kind_label(FixKind kind);  // "3D", "2D", "DR", "no fix"
// A bit of its own for each fix kind, for sets of kinds.
inline std::uint8_t fix_kind_bit(FixKind kind) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}
// The kinds in the order they are drawn: the better first, the worse over them.
inline constexpr FixKind kFixKindOrder[] = {FixKind::fix_3d, FixKind::fix_2d,
                                            FixKind::dead_reckoning, FixKind::none};

// A colour of the signal scale: 0 (weakest shown) .. 1 (strongest), dark blue through teal and
// green to yellow, light enough at the top for dark text and dark enough at the bottom for light.
Rgb signal_colour(double fraction);

// The time axis: `columns` pixel columns from `first` to `last` (UTC), exactly. Only a span of
// no time at all (a single epoch) is widened, to a minute around it, so it gets an axis too.
class TimeAxis {
 public:
  TimeAxis() = default;
  TimeAxis(UtcSeconds first, UtcSeconds last, std::size_t columns);

  UtcSeconds start() const { return start_; }
  UtcSeconds end() const { return end_; }
  std::size_t columns() const { return columns_; }
  // The column of a time, clamped to the axis.
  std::size_t column(UtcSeconds t) const;
  // The position of a time in columns from the axis' left edge (0 .. columns), not clamped.
  double offset(UtcSeconds t) const;

 private:
  UtcSeconds start_ = 0;
  UtcSeconds end_ = 60;
  std::size_t columns_ = 1;
};

// One pixel column of a reduced series.
struct Column {
  std::uint32_t count = 0;  // points that fell into it; 0: none (the other fields are unset)
  float first = 0, last = 0, low = 0, high = 0;
  bool joined = false;  // its first point continues the series' previous point (no break)
};

class SeriesReducer {
 public:
  explicit SeriesReducer(std::size_t columns = 1) : columns_(columns) {}

  // The next point of the series, in time order.
  void add(std::size_t column, double value);
  // The next point does not continue the line (a gap, an epoch without the value).
  void interrupt() { joined_ = false; }

  const std::vector<Column>& columns() const { return columns_; }
  bool empty() const { return !any_; }
  double low() const { return low_; }  // of every point; meaningful when not empty
  double high() const { return high_; }

 private:
  std::vector<Column> columns_;
  bool joined_ = false;  // the next point joins the one before
  bool any_ = false;
  double low_ = 0, high_ = 0;
};

// An axis at round values: ticks from `low` to `high` (inclusive) in steps of `step`, each 1, 2 or
// 5 times a power of ten, covering the data range with at most about `max_ticks` ticks. A range
// of one value is widened around it. The plot spans the ticks and `pad` of their span beyond each
// end, so a series at the lowest or highest tick is drawn inside the frame, never on it.
struct ValueScale {
  static constexpr double kPad = 0.06;
  double low = 0, high = 1, step = 1;
  int decimals = 0;  // digits after the point that the tick labels need
  double pad = kPad;
  double view_low() const { return low - pad * (high - low); }
  double view_high() const { return high + pad * (high - low); }
  std::vector<double> ticks() const;
  std::string label(double value) const;
};
ValueScale nice_scale(double low, double high, int max_ticks);

// The round step (1, 2 or 5 times a power of ten) nearest above `raw`, and nearest below it.
double nice_step(double raw);
double round_step_below(double raw);

// A tick of the time axis at a round second, minute, hour or day: `text` is its time of day
// ("14:30", "14:30:15" for steps under a minute) or, for steps of a day or more, its date
// ("03-02"); `date` names the day ("2026-03-02") on the first tick and on each tick that starts
// a new day, and is empty otherwise.
struct TimeTick {
  UtcSeconds time = 0;
  std::string text;
  std::string date;
};
// Ticks from `first` to `last` at the finest round step that gives at most `max_ticks` of them.
std::vector<TimeTick> time_ticks(UtcSeconds first, UtcSeconds last, int max_ticks);

// Calendar text of a UTC time: "2026-03-02 14:30:15".
std::string utc_text(UtcSeconds t);
// "2026-03-02"
std::string date_text(UtcSeconds t);
// A duration in words: "45 s", "5 min 3 s", "2 h 10 min", "3 d 4 h".
std::string duration_text(std::int64_t seconds);

}  // namespace qx::rawplot
