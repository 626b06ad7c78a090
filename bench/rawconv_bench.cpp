// rawconv on a synthetic log of more than 100 MB, beside a plain C converter (fgetc, fprintf) and
// `cat FILE > /dev/null` on the same file in the same run: input MB/s, epochs/s, peak memory of
// each process, the speed-up over the plain C form and the check that both write the same bytes;
// then rawconv with the NMEA and GPX exports on (goal: above 30 MB/s of input), its tables
// checked again.
// Then the frame walk and the line formatting alone, as Google benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "child_run.h"
#include "epoch.h"
#include "gpx.h"
#include "log_frame_scanner.h"
#include "rawlog_generator.h"
#include "sentences.h"

namespace {

namespace fs = std::filesystem;

// Decimal megabytes, the unit of the sizes asked of the generator: 105,000,000 bytes print as
// 105.0 MB.
constexpr double kMB = 1e6;

using qx::bench::best_of;
using qx::bench::ChildRun;
using qx::bench::run_child;

// Compares in blocks of 1 MiB, so large tables are never held whole in memory. A file that cannot
// be opened makes the result false, because its stream never reaches the end-of-file state.
bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary);
  std::ifstream fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    // Only the first gcount bytes are compared: after a short last read the rest of each buffer
    // still holds the block before. Different counts mean different lengths.
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
      return false;
  }
  // A full block leaves both streams good and the loop goes on; the read that meets the end sets
  // eof. Both files have to end in the same round.
  return fa.eof() && fb.eof();
}

// Counts newline characters, so a last line without one is not counted, and a file that cannot be
// opened gives 0.
std::uint64_t count_lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  std::uint64_t lines = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    lines +=
        static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.begin() + in.gcount(), '\n'));
  }
  return lines;
}

// Both rates come from the same run time: 1,000,000 epochs in 0.5 s print as 2.00 M epochs/s. For
// cat, the epochs are those of the log it read.
void print_row(const char* name, const ChildRun& run, double input_mb, std::uint64_t epochs) {
  std::printf("  %-28s %7.3f s %8.1f MB/s %8.2f M epochs/s  peak %6.1f MB\n", name, run.seconds,
              input_mb / run.seconds, static_cast<double>(epochs) / run.seconds / 1e6, run.peak_mb);
}

// The whole-program comparison. Returns false when a run failed or the outputs differ.
bool compare_programs(const fs::path& dir) {
  const fs::path log = dir / "BENCH.LOG";
  const fs::path small = dir / "SMALL.LOG";
  // Two logs of about 105 MB and 10 MB, so that the two peaks printed below show whether rawconv's
  // memory grows with its input.
  const qx::bench::GeneratedLog generated = qx::bench::generate_raw_log(log.string(), 105'000'000);
  qx::bench::generate_raw_log(small.string(), 10'000'000, 1);
  const double input_mb = static_cast<double>(generated.bytes) / kMB;

  const ChildRun cat = best_of(3, {"cat", log.string()});
  const ChildRun rawconv = best_of(3, {RAWCONV_BINARY, log.string()});
  // The baseline is told its output names, while rawconv derives BENCH.OUT and BENCH.PVT from the
  // log's name. Different names keep both sets on disk for the comparison.
  const ChildRun baseline = best_of(2, {RAWCONV_BASELINE, log.string(), (dir / "BASE.OUT").string(),
                                        (dir / "BASE.PVT").string()});
  const ChildRun rawconv_small = run_child({RAWCONV_BINARY, small.string()});
  // Reads the files as they are at the time of the call, so each call judges the latest rawconv
  // run.
  const auto tables_identical = [&dir] {
    return same_bytes(dir / "BENCH.OUT", dir / "BASE.OUT") &&
           same_bytes(dir / "BENCH.PVT", dir / "BASE.PVT");
  };
  // Has to come before the run with exports, which writes the same two tables again. The ok flags
  // are tested first, so tables of a failed run are not compared.
  const bool identical_alone = rawconv.ok && baseline.ok && tables_identical();
  const ChildRun exports = best_of(3, {RAWCONV_BINARY, "--nmea", "--gpx", log.string()});
  if (!cat.ok || !rawconv.ok || !baseline.ok || !rawconv_small.ok || !exports.ok) {
    std::printf(
        "rawconv benchmark: a run failed (cat %d, rawconv %d, baseline %d, small %d, exports %d)\n",
        cat.ok, rawconv.ok, baseline.ok, rawconv_small.ok, exports.ok);
    return false;
  }
  // The sizes must be taken before the two export files are removed just below.
  const double export_mb =
      static_cast<double>(fs::file_size(dir / "BENCH.nmea") + fs::file_size(dir / "BENCH.gpx")) /
      kMB;
  fs::remove(dir / "BENCH.nmea");
  fs::remove(dir / "BENCH.gpx");
  // The PVT table has one line for each epoch, so its line count is the number of epochs
  // converted.
  const std::uint64_t epochs = count_lines(dir / "BENCH.PVT");
  // True only when the tables matched the baseline both times, without the exports and with them.
  const bool identical = identical_alone && tables_identical();
  const double output_mb =
      static_cast<double>(fs::file_size(dir / "BENCH.OUT") + fs::file_size(dir / "BENCH.PVT")) /
      kMB;

  std::printf("rawconv: synthetic raw log of %.1f MB, %llu epochs, %.1f MB of output\n", input_mb,
              static_cast<unsigned long long>(epochs), output_mb);
  print_row("cat FILE > /dev/null", cat, input_mb, epochs);
  print_row("rawconv", rawconv, input_mb, epochs);
  print_row("plain C baseline", baseline, input_mb, epochs);
  print_row("rawconv --nmea --gpx", exports, input_mb, epochs);
  std::printf("  rawconv / baseline speed:     %.1f x (goal: at least 10 x)\n",
              baseline.seconds / rawconv.seconds);
  // Cat's time as a share of rawconv's: 0.05 s against 0.20 s prints 25.0 %, a quarter of the
  // speed of plain reading.
  std::printf("  rawconv / cat speed:          %.1f %%\n", 100 * cat.seconds / rawconv.seconds);
  std::printf(
      "  rawconv peak memory:          %.1f MB on %.1f MB, %.1f MB on %.1f MB (goal: under 16 "
      "MB)\n",
      rawconv.peak_mb, input_mb, rawconv_small.peak_mb,
      static_cast<double>(fs::file_size(small)) / kMB);
  std::printf("  rawconv --nmea --gpx:          %.1f MB/s of input, %.1f MB more output "
              "(goal: above 30 MB/s)\n",
              input_mb / exports.seconds, export_mb);
  std::printf("  output identical to baseline: %s (the tables, with and without the exports)\n\n",
              identical ? "yes" : "NO");
  std::fflush(stdout);
  // Only a difference in the output or a failed run makes the benchmark fail; a missed speed or
  // memory goal shows in the printed lines alone.
  return identical;
}

// The first megabytes of the log, for the in-memory benchmarks.
std::vector<std::uint8_t> load_prefix(const fs::path& path, std::size_t bytes) {
  std::vector<std::uint8_t> data(bytes);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Cuts the buffer to what was read, so a log shorter than asked leaves no zero bytes at the end
  // for the walker to search.
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

// Every epoch of the log, as the converter has it when it writes the epoch's lines.
std::vector<qx::rawconv::EpochState> epochs_of(const std::vector<std::uint8_t>& data) {
  std::vector<qx::rawconv::EpochState> epochs;
  // One state lives through the whole walk, and each frame updates it. A copy is stored whenever
  // apply_frame reports that an epoch is due, so values from earlier frames stay in it.
  qx::rawconv::EpochState s;
  qx::LogFrameWalker walker;
  walker.supply(data);
  while (auto frame = walker.next()) {
    if (qx::rawconv::apply_frame(s, *frame)) epochs.push_back(s);
  }
  return epochs;
}

// The lambdas keep a reference to data and run only in RunSpecifiedBenchmarks, so the caller must
// keep the vector alive and unchanged until then.
void register_micro_benchmarks(const std::vector<std::uint8_t>& data) {
  benchmark::RegisterBenchmark("LogFrameWalk", [&data](benchmark::State& state) {
    std::size_t frames = 0;
    for (auto _ : state) {
      // A new walker for each pass, so that every iteration covers the same bytes from the start.
      qx::LogFrameWalker walker;
      walker.supply(data);
      while (auto frame = walker.next()) {
        benchmark::DoNotOptimize(frame->data());
        ++frames;
      }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    // The count covers all iterations, and kIsRate divides it by the elapsed time, which gives
    // frames per second.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  });
  benchmark::RegisterBenchmark("FormatEpoch", [&data](benchmark::State& state) {
    // Built before the timed loop, so the walk and the decoding are not part of the formatting
    // figure.
    const std::vector<qx::rawconv::EpochState> epochs = epochs_of(data);
    std::vector<char> report(qx::rawconv::kMaxLineLength), pvt(qx::rawconv::kMaxLineLength);
    std::size_t i = 0;
    for (auto _ : state) {
      const auto ends = qx::rawconv::format_epoch(epochs[i], report.data(), pvt.data());
      benchmark::DoNotOptimize(ends);
      // Goes round the epochs: with three of them the index runs 0, 1, 2, 0. Each iteration
      // formats one epoch, so the items per second are epochs per second.
      i = i + 1 == epochs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
  });
  // One epoch's NMEA sentences and GPX point, as rawconv --nmea --gpx writes them.
  benchmark::RegisterBenchmark("ExportEpoch", [&data](benchmark::State& state) {
    const std::vector<qx::rawconv::EpochState> epochs = epochs_of(data);
    std::vector<char> nmea(qx::nmea::kMaxEpochSentences), gpx(qx::nmea::GpxTrack::kMaxPointText);
    // One track takes the points of all the iterations, also across the step from the last epoch
    // back to the first.
    qx::nmea::GpxTrack track;
    std::size_t i = 0;
    for (auto _ : state) {
      // Inside the timed loop on purpose of the figure: the facts are worked out once per epoch
      // and shared by both writers, and their cost counts.
      const qx::EpochFacts facts = qx::epoch_facts(epochs[i]);
      benchmark::DoNotOptimize(qx::nmea::write_sentences(epochs[i], facts, nmea.data()));
      benchmark::DoNotOptimize(track.add(epochs[i], facts, gpx.data()));
      i = i + 1 == epochs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
  });
}

}  // namespace

int main(int argc, char** argv) {
  char dir_template[] = "/tmp/rawconv-bench-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    std::perror("rawconv benchmark: mkdtemp");
    return 1;
  }
  const fs::path dir = dir_template;
  bool ok = false;
  try {
    ok = compare_programs(dir);
    // The first 16 MB of the log. The vector is declared in this block, so it outlives the
    // benchmark runs that refer to it.
    const std::vector<std::uint8_t> data = load_prefix(dir / "BENCH.LOG", 16'000'000);
    register_micro_benchmarks(data);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } catch (const std::exception& e) {
    std::printf("rawconv benchmark: %s\n", e.what());
    ok = false;
  }
  // Reached after an exception as well, so the logs and tables do not stay behind in /tmp.
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
