// Any bytes as "sched.dat": counts, mask and date word into the grid, then what the screen draws.
#include <cstddef>
#include <cstdint>
#include <span>

#include "schedule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::Schedule schedule;
  (void)qx::parse_schedule(std::span<const std::uint8_t>(data, size), schedule);
  if (schedule.schedule_date.size() > qx::kScheduleDateMax) __builtin_trap();
  for (const auto& row : schedule.grid_rows) {
    if (row.size() != qx::kGridRowLength) __builtin_trap();
  }
  (void)qx::schedule_grid_lines(schedule, size > 0 ? static_cast<std::int8_t>(data[0]) : 0);
  (void)qx::schedule_header_text(schedule);
  return 0;
}
