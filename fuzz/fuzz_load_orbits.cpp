// Any bytes as "1032.alm" for the schedule: the frame search, the orbits, one day's counts and
// the sky at one moment, whatever orbits a damaged file yields.
#include <cstddef>
#include <cstdint>
#include <span>

#include "schedule.h"
#include "visibility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qx::OrbitTable orbits = qx::load_orbits(std::span<const std::uint8_t>(data, size));
  const double t0 = qx::gps_day_start(2012, 9, 20);
  const qx::ScheduleCounts counts = qx::schedule_counts(orbits, qx::observer_setup(37.75, -122.5, 10.0), t0);
  for (const auto count : counts) {
    if (count < 0 || count > qx::kOrbitCount) __builtin_trap();
  }
  (void)qx::visible_satellites(orbits, t0 + 3600.0, -33.9, 151.2, 5.0);
  return 0;
}
