// The local calendar date and time now (the PC clock), a steady count of milliseconds for
// timing (never set back with the date), and a fixed clock for tests.
#pragma once

#include <cstdint>

namespace qx {

struct LocalTime {
  int year = 0;    // full year, e.g. 1993
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59 (60 on a leap second)
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
  // Milliseconds from an arbitrary start, going steadily forward.
  virtual std::int64_t steady_ms() const = 0;
};

class SystemClock final : public Clock {
 public:
  LocalTime now() const override;
  std::int64_t steady_ms() const override;
};

// Whether the kernel says the system clock is synchronised (adjtimex: not TIME_ERROR), as NTP
// keeps it; a clock nobody keeps is not.
bool system_clock_synchronised();

class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  LocalTime now() const override { return time_; }
  void set(LocalTime time) { time_ = time; }
  std::int64_t steady_ms() const override { return steady_ms_; }
  void advance_ms(std::int64_t ms) { steady_ms_ += ms; }

 private:
  LocalTime time_;
  std::int64_t steady_ms_ = 0;
};

}  // namespace qx
