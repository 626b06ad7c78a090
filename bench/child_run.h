// A benchmark's run of another program: its wall time and its peak memory (from rusage), with
// standard input from /dev/null and standard output to a file (by default /dev/null).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace qx::bench {

struct ChildRun {
  double seconds = 0;
  double peak_mb = 0;  // the child's maximum resident set, in 1e6 bytes
  bool ok = false;     // it ran and exited with status 0
};

inline ChildRun run_child(const std::vector<std::string>& args,
                          const char* stdout_path = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path, O_WRONLY | O_TRUNC, 0);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The fastest of `times` runs, or the first that failed.
inline ChildRun best_of(int times, const std::vector<std::string>& args) {
  ChildRun best;
  for (int i = 0; i < times; ++i) {
    const ChildRun run = run_child(args);
    if (!run.ok) return run;
    if (!best.ok || run.seconds < best.seconds) best = run;
  }
  return best;
}

}  // namespace qx::bench
