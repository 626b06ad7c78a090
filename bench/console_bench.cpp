// What the terminal console writes to the terminal: a refresh after every cell changed, one
// after 100 scattered cells changed, one with nothing changed, and a forced full redraw (the
// one after Ctrl-Z or a resize). The figure is the `bytes` counter (bytes per refresh); the
// output goes to a temporary file standing in for the terminal.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "terminal_console.h"

namespace {

class Terminal {
 public:
  Terminal() : out_(std::tmpfile()), in_(std::fopen("/dev/null", "r")) {
    // A file has no window size: ncurses takes it from the environment.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    qx::TerminalOptions options;
    options.out = out_;
    options.in = in_;
    options.term = "xterm-256color";
    options.require_tty = false;
    console_ = std::make_unique<qx::TerminalConsole>(options);
    fill(0);
    console_->refresh();
  }
  ~Terminal() {
    console_.reset();
    std::fclose(out_);
    std::fclose(in_);
  }
  qx::TerminalConsole& console() { return *console_; }

  // A screen of varied characters and colours; `shift` changes every cell.
  void fill(int shift) {
    for (int row = 1; row <= qx::kScreenRows; ++row) {
      for (int col = 1; col <= qx::kScreenCols; ++col) {
        const int n = row * 80 + col + shift;
        const auto ch = static_cast<std::uint8_t>(0x41 + n % 26);
        const auto attr = static_cast<std::uint8_t>(0x10 + (n / 7 + shift) % 0x60);
        console_->put_cell(row, col, qx::Cell{ch, attr});
      }
    }
  }
  long written() {
    std::fflush(out_);
    struct stat info {};
    fstat(fileno(out_), &info);
    return static_cast<long>(info.st_size);
  }

 private:
  std::FILE* out_;
  std::FILE* in_;
  std::unique_ptr<qx::TerminalConsole> console_;
};

void report(benchmark::State& state, long bytes) {
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_RefreshAllCellsChanged(benchmark::State& state) {
  Terminal terminal;
  int shift = 0;
  const long start = terminal.written();
  for (auto _ : state) {
    terminal.fill(++shift);
    terminal.console().refresh();
  }
  report(state, terminal.written() - start);
}
BENCHMARK(BM_RefreshAllCellsChanged);

void BM_Refresh100CellsChanged(benchmark::State& state) {
  Terminal terminal;
  int round = 0;
  const long start = terminal.written();
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 100; ++i) {
      const int cell = (i * 37 + round * 11) % 2000;  // scattered over the screen
      terminal.console().put_cell(cell / 80 + 1, cell % 80 + 1,
                                  qx::Cell{static_cast<std::uint8_t>('0' + round % 10), 0x1F});
    }
    terminal.console().refresh();
  }
  report(state, terminal.written() - start);
}
BENCHMARK(BM_Refresh100CellsChanged);

void BM_RefreshNothingChanged(benchmark::State& state) {
  Terminal terminal;
  const long start = terminal.written();
  for (auto _ : state) terminal.console().refresh();
  report(state, terminal.written() - start);
}
BENCHMARK(BM_RefreshNothingChanged);

void BM_ForcedFullRedraw(benchmark::State& state) {
  Terminal terminal;
  const long start = terminal.written();
  for (auto _ : state) {
    terminal.console().redraw_all();
    terminal.console().refresh();
  }
  report(state, terminal.written() - start);
}
BENCHMARK(BM_ForcedFullRedraw);

}  // namespace

BENCHMARK_MAIN();
