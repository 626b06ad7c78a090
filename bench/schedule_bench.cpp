// One day's schedule: 96 epochs x 32 satellites. The sample almanac has 31 valid pages, so the
// table is completed with a copy of PRN 1 in the empty slot to time the full 32. A second figure
// is what F3 costs end to end: "1032.alm" read, 31 satellites, "sched.dat" written.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "schedule.h"

namespace {

qx::OrbitTable full_table() {
  qx::OrbitTable orbits = qx::load_orbits_file(QX_SAMPLE_ALMANAC);
  for (auto& orbit : orbits) {
    if (!orbit.valid) orbit = orbits[0];
  }
  return orbits;
}

void BM_ScheduleCounts(benchmark::State& state) {
  const qx::OrbitTable orbits = full_table();
  if (!orbits[0].valid) {
    state.SkipWithError("sample almanac not found");
    return;
  }
  const qx::Observer observer = qx::observer_setup(37.75, -122.5, 10.0);
  const double t0 = qx::gps_day_start(2012, 9, 20);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::schedule_counts(orbits, observer, t0));
  }
  state.counters["epochs"] = qx::kScheduleEpochs;
  state.counters["satellites"] = qx::kOrbitCount;
}
BENCHMARK(BM_ScheduleCounts)->Unit(benchmark::kMicrosecond);

void BM_ComputeScheduleWithFiles(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "qx-schedule-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no scratch directory");
    return;
  }
  std::error_code error;
  std::filesystem::copy_file(QX_SAMPLE_ALMANAC, std::filesystem::path(dir) / "1032.alm", error);
  const qx::FixedClock clock(qx::LocalTime{2012, 9, 20, 12, 0, 0});
  qx::Schedule schedule;
  for (auto _ : state) {
    if (error || qx::compute_schedule(schedule, qx::ScheduleSetup{37.75, -122.5, 10}, clock, dir) !=
                     qx::ScheduleResult::computed) {
      state.SkipWithError("schedule not computed");
      break;
    }
  }
  std::filesystem::remove_all(dir, error);
}
BENCHMARK(BM_ComputeScheduleWithFiles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
