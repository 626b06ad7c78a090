// rawplot as users run it, on logs rxsim writes: a day at 1 Hz (86 400 epochs, a drive) and a
// week (604 800 epochs, a fixed site), each drawn as PNG, SVG and PDF. Prints the time and peak
// memory of each run and the size of each picture beside the goals (the day under 2 s and 64 MB,
// the week under 10 s in the same memory, the week's SVG under 2 MB). Then the walk of the log
// alone, as a Google benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "epoch_walk.h"

namespace {

namespace fs = std::filesystem;

using qx::bench::best_of;
using qx::bench::ChildRun;
using qx::bench::run_child;

struct LogCase {
  const char* name;
  std::uint64_t epochs;
  std::vector<std::string> motion;  // rxsim's options
  double seconds_goal;
};

bool plot_log(const fs::path& dir, const LogCase& c) {
  const fs::path log = dir / (std::string(c.name) + ".log");
  std::vector<std::string> write = {
      QX_RXSIM_BINARY,          "--write-log", log.string(),          "--epochs",
      std::to_string(c.epochs), "--time",      "2026-03-01T00:00:00Z"};
  write.insert(write.end(), c.motion.begin(), c.motion.end());
  const ChildRun written = run_child(write);
  if (!written.ok) {
    std::printf("rawplot benchmark: rxsim could not write %s\n", log.c_str());
    return false;
  }
  std::printf("%s: %llu epochs, %.1f MB of raw log\n", c.name,
              static_cast<unsigned long long>(c.epochs),
              static_cast<double>(fs::file_size(log)) / 1e6);
  bool ok = true;
  for (const char* format : {"png", "svg", "pdf"}) {
    const fs::path picture = dir / (std::string(c.name) + "." + format);
    const ChildRun r = best_of(2, {QX_RAWPLOT_BINARY, "--" + std::string(format), log.string()});
    if (!r.ok) {
      std::printf("  %s: rawplot failed\n", format);
      ok = false;
      continue;
    }
    std::printf(
        "  %-4s %6.2f s (goal: under %.0f s)  peak %5.1f MB (goal: under 64 MB)  picture %7.1f "
        "KB\n",
        format, r.seconds, c.seconds_goal, r.peak_mb,
        static_cast<double>(fs::file_size(picture)) / 1e3);
    ok = ok && r.seconds < c.seconds_goal && r.peak_mb < 64;
  }
  if (std::string(c.name) == "week") {
    const double svg_mb = static_cast<double>(fs::file_size(dir / "week.svg")) / 1e6;
    std::printf("  the week's SVG: %.2f MB (goal: under 2 MB)\n", svg_mb);
    ok = ok && svg_mb < 2;
  }
  std::fflush(stdout);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  char dir_template[] = "/tmp/rawplot-bench-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    std::perror("rawplot benchmark: mkdtemp");
    return 1;
  }
  const fs::path dir = dir_template;
  const std::vector<LogCase> cases = {
      {"day", 86'400, {"--speed", "8", "--heading", "35"}, 2},
      {"week", 604'800, {}, 10},
  };
  bool ok = true;
  for (const LogCase& c : cases) ok = plot_log(dir, c) && ok;
  std::printf("rawplot goals %s\n\n", ok ? "met" : "NOT met");

  const fs::path day = dir / "day.log";
  benchmark::RegisterBenchmark("WalkDayLog", [&day](benchmark::State& state) {
    std::FILE* f = std::fopen(day.c_str(), "rb");
    std::uint64_t epochs = 0;
    for (auto _ : state) {
      const qx::rawplot::WalkResult r =
          qx::rawplot::walk_log(f, {}, [&epochs](const qx::rawplot::PlotEpoch&) { ++epochs; });
      benchmark::DoNotOptimize(r.epochs);
    }
    state.counters["epochs"] =
        benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kIsRate);
    std::fclose(f);
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
