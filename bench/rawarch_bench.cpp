// rawarch on 16 synthetic logs of 20 MB each:
// - --summary with -j 8 against -j 1 (goal: at least 6 x; the limit is the cores and the disk),
// - --summary's input MB/s against rawconv's tables of the same logs (goal: at least as fast),
// - --into a new archive against GDAL writing the same points into a GeoPackage, index included
//   (ogr2ogr -f GPKG from rawconv's GPX of each log; goal: faster than GDAL).
// Then the scan of one log in memory, as a Google benchmark.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "log_scan.h"
#include "rawlog_generator.h"

namespace {

namespace fs = std::filesystem;

// Decimal megabytes, so an input of 320,000,000 bytes is printed as 320.0 MB.
constexpr double kMB = 1e6;
constexpr int kLogs = 16;
constexpr std::uint64_t kLogBytes = 20'000'000;

using qx::bench::best_of;
using qx::bench::ChildRun;
using qx::bench::run_child;

// Asks the shell: command -v ends with status 0 when the program is on the PATH, so nothing of
// GDAL is started to find out.
bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Takes the count from ogrinfo's summary of one layer. The result is only printed, so a pipe that
// cannot open or a reply without a count gives "?" and not an error. The path goes into the
// command unquoted and must hold no spaces or shell characters.
std::string feature_count(const fs::path& gpkg, const char* layer) {
  const std::string command = "ogrinfo -ro -so " + gpkg.string() + " " + layer +
                              " 2>/dev/null | sed -n 's/^Feature Count: //p'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "?";
  char line[64] = "";
  if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
  pclose(pipe);
  std::string count(line);
  while (!count.empty() && count.back() == '\n') count.pop_back();
  return count.empty() ? "?" : count;
}

// Runs the programs one after the other; the sum of their times, or a failed run.
ChildRun run_all(const std::vector<std::vector<std::string>>& runs) {
  // An empty list counts as a success of 0 seconds. The first failed run is returned as it is, and
  // the programs after it are not started.
  ChildRun total;
  total.ok = true;
  for (const auto& args : runs) {
    const ChildRun run = run_child(args);
    if (!run.ok) return run;
    total.seconds += run.seconds;
    // The programs run one at a time, so the peak of the group is the largest single peak, not the
    // sum.
    total.peak_mb = std::max(total.peak_mb, run.peak_mb);
  }
  return total;
}

// False means that a program failed. The speed goals are printed for the reader and never change
// the result, and a machine without GDAL still gives true.
bool compare_programs(const fs::path& dir) {
  std::vector<std::string> logs;
  std::uint64_t bytes = 0;
  for (int i = 0; i < kLogs; ++i) {
    const fs::path log = dir / ("day" + std::to_string(i) + ".log");
    // Seeds 770 to 785 make the logs differ from each other. A log may run past kLogBytes, so the
    // MB/s figures use the sizes the generator reports.
    bytes += qx::bench::generate_raw_log(log.string(), kLogBytes, 770 + i).bytes;
    logs.push_back(log.string());
  }
  const double input_mb = static_cast<double>(bytes) / kMB;
  // Takes the options by value and puts all the log names after them, so one rawarch process gets
  // the whole set.
  const auto with = [&logs](std::vector<std::string> args) {
    args.insert(args.end(), logs.begin(), logs.end());
    return args;
  };
  const ChildRun one = best_of(3, with({RAWARCH_BINARY, "--summary", "-j", "1"}));
  const ChildRun eight = best_of(3, with({RAWARCH_BINARY, "--summary", "-j", "8"}));
  // rawconv gets one process per log. The GPX commands are only prepared here; they run later,
  // outside the time of the tables.
  std::vector<std::vector<std::string>> tables, gpx;
  for (const std::string& log : logs) {
    tables.push_back({RAWCONV_BINARY, log});
    gpx.push_back({RAWCONV_BINARY, "--gpx", log});
  }
  const ChildRun rawconv = run_all(tables);
  if (!one.ok || !eight.ok || !rawconv.ok) {
    std::printf("rawarch benchmark: a run failed (-j 1 %d, -j 8 %d, rawconv %d)\n", one.ok,
                eight.ok, rawconv.ok);
    return false;
  }
  std::printf("rawarch: %d synthetic raw logs, %.1f MB in all, %u cores\n", kLogs, input_mb,
              std::thread::hardware_concurrency());
  std::printf("  --summary -j 1                %7.3f s %8.1f MB/s  peak %6.1f MB\n", one.seconds,
              input_mb / one.seconds, one.peak_mb);
  std::printf("  --summary -j 8                %7.3f s %8.1f MB/s  peak %6.1f MB\n", eight.seconds,
              input_mb / eight.seconds, eight.peak_mb);
  std::printf("  rawconv (tables), each log    %7.3f s %8.1f MB/s\n", rawconv.seconds,
              input_mb / rawconv.seconds);
  std::printf("  -j 8 / -j 1 speed:            %.1f x (goal: at least 6 x)\n",
              one.seconds / eight.seconds);
  // Times are divided the other way round to give a speed ratio: rawconv at 6 s against rawarch at
  // 4 s prints 1.50 x.
  std::printf("  --summary -j 1 / rawconv:     %.2f x (goal: at least 1 x)\n",
              rawconv.seconds / one.seconds);

  const fs::path ours = dir / "rawarch.gpkg";
  // Run once, not as the best of several: a second run would find the archive already there and no
  // longer measure a new one.
  const ChildRun into = run_child(with({RAWARCH_BINARY, "--into", ours.string()}));
  if (!into.ok) {
    std::printf("rawarch benchmark: --into failed\n");
    return false;
  }
  std::printf("  --into (16 logs, new archive) %7.3f s %8.1f MB/s  peak %6.1f MB, %.1f MB "
              "GeoPackage\n",
              into.seconds, input_mb / into.seconds, into.peak_mb,
              static_cast<double>(fs::file_size(ours)) / kMB);
  if (!have("ogr2ogr") || !have("ogrinfo")) {
    std::printf("  ogr2ogr -f GPKG: skipped (GDAL's gdal-bin is not installed)\n\n");
    return true;
  }
  // Makes the input for ogr2ogr. This time is left out of the comparison, which counts GDAL's own
  // work only.
  if (!run_all(gpx).ok) {
    std::printf("rawarch benchmark: rawconv --gpx failed\n");
    return false;
  }
  const fs::path theirs = dir / "gdal.gpkg";
  std::vector<std::vector<std::string>> gdal;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const std::string gpx_file = fs::path(logs[i]).replace_extension(".gpx").string();
    // The first log creates the GeoPackage and the other 15 append to it, so the commands must run
    // in this order.
    if (i == 0)
      gdal.push_back({"ogr2ogr", "-f", "GPKG", theirs.string(), gpx_file, "track_points"});
    else
      gdal.push_back({"ogr2ogr", "-append", theirs.string(), gpx_file, "track_points"});
  }
  const ChildRun ogr = run_all(gdal);
  if (!ogr.ok) {
    std::printf("rawarch benchmark: ogr2ogr failed\n");
    return false;
  }
  // Both point counts are printed side by side for the reader to compare; nothing here checks that
  // they agree.
  std::printf("  ogr2ogr -f GPKG from the GPX  %7.3f s (%s points; rawarch %s points)\n",
              ogr.seconds, feature_count(theirs, "track_points").c_str(),
              feature_count(ours, "epochs").c_str());
  std::printf("  ogr2ogr / --into time:        %.1f x (goal: above 1 x, the index included)\n\n",
              ogr.seconds / into.seconds);
  std::fflush(stdout);
  return true;
}

void register_micro_benchmarks(const fs::path& log) {
  // The path is captured by value because the lambda runs later, from RunSpecifiedBenchmarks, when
  // the caller's temporary path is gone.
  benchmark::RegisterBenchmark("ScanLog", [log](benchmark::State& state) {
    std::ifstream in(log, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
      // Each pass opens a new stream over the same bytes, so the scan starts at the first byte and
      // reads no disk. The file was loaded before the timed loop.
      std::FILE* file = fmemopen(data.data(), data.size(), "rb");
      const qx::rawarch::LogScan scan = qx::rawarch::scan_log(file, true);
      std::fclose(file);
      benchmark::DoNotOptimize(scan.epochs.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
  });
}

}  // namespace

int main(int argc, char** argv) {
  // A writable array, since mkdtemp replaces the six X characters in place.
  char dir_template[] = "/tmp/rawarch-bench-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    std::perror("rawarch benchmark: mkdtemp");
    return 1;
  }
  const fs::path dir = dir_template;
  bool ok = false;
  try {
    ok = compare_programs(dir);
    // day0.log is the first log compare_programs writes, so it is there even when a later program
    // failed.
    register_micro_benchmarks(dir / "day0.log");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } catch (const std::exception& e) {
    std::printf("rawarch benchmark: %s\n", e.what());
    ok = false;
  }
  // Placed after the catch so that the logs and archives, hundreds of megabytes, are removed after
  // an exception too.
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
