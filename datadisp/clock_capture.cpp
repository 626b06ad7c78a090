#include "clock_capture.h"

#include <algorithm>

#include "civil_date.h"
#include "context.h"

namespace qx::datadisp {

void capture_clock(Context& context) {
  SetupValues& setup = context.setup;
  const LocalTime now = context.clock.now();
  // LOC OFF in quarter hours: 900 s each (the whole part of offset x 0.25 x 3600, exact).
  const long long offset = static_cast<long long>(setup.local_offset) * 900;
  // A leap second (:60) is held at :59 so the receiver gets a second in its range.
  const long long seconds = days_from_civil(now.year, now.month, now.day) * 86400 +
                            now.hour * 3600LL + now.minute * 60LL +
                            std::min(now.second, 59) - offset;
  const long long days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const long long of_day = seconds - days * 86400;
  const CivilDate date = civil_from_days(days);
  setup.clock_hour = static_cast<std::int16_t>(of_day / 3600);
  setup.clock_minute = static_cast<std::int16_t>(of_day / 60 % 60);
  setup.clock_second = static_cast<std::int16_t>(of_day % 60);
  setup.clock_day = static_cast<std::int16_t>(date.day);
  setup.clock_month = static_cast<std::int16_t>(date.month);
  setup.clock_year = static_cast<std::int16_t>(date.year - 1900);
}

}  // namespace qx::datadisp
