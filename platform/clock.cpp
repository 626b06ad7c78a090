/*
 * Answers from the operating system's clocks: calendar time in the PC's own zone, a millisecond
 * count that date changes do not move, and the kernel's synchronisation state.
 */
#include "clock.h"

#include <sys/timex.h>

#include <chrono>
#include <ctime>

namespace qx {

LocalTime SystemClock::now() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::int64_t SystemClock::steady_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool system_clock_synchronised() {
  // Zeroed modes make adjtimex a pure query that changes nothing.
  timex status{};
  return ::adjtimex(&status) != TIME_ERROR;
}

}  // namespace qx
