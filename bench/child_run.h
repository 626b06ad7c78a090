// A benchmark's run of another program: its wall time and its peak memory (from rusage), with
// standard input from /dev/null and standard output to a file (by default /dev/null).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

// A program that runs while a figure is taken: standard input from /dev/null, standard output
// and error to files (by default /dev/null); ended by its id with SIGTERM.
class Spawned {
 public:
  explicit Spawned(std::vector<std::string> args, const std::string& stdout_path = "/dev/null",
                   const std::string& stderr_path = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Spawned() { stop(); }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  pid_t pid() const { return pid_; }
  // SIGTERM, then the exit status (128 + n for a signal), or -1.
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// CPU time of a process, all its threads (a program with a server thread too): their time on a
// CPU in nanoseconds from /proc/PID/task/TID/schedstat, or, where the kernel keeps no schedstat,
// user + system time in clock ticks from /proc/PID/stat.
inline double cpu_seconds(pid_t pid) {
  unsigned long long on_cpu_ns = 0;
  bool have_schedstat = false;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream sched(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (sched >> ns) {
      on_cpu_ns += ns;
      have_schedstat = true;
    }
  }
  if (have_schedstat) return static_cast<double>(on_cpu_ns) * 1e-9;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto paren = line.rfind(')');
  if (paren == std::string::npos) throw std::runtime_error("no /proc stat for " + std::to_string(pid));
  std::istringstream fields(line.substr(paren + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt: fields 3 to 13
  unsigned long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits up to 5 s for the symbolic link a program started here makes (a pty's); throws when
// it does not come.
inline void wait_for_link(const std::string& path) {
  for (int i = 0; i < 500 && !std::filesystem::is_symlink(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!std::filesystem::is_symlink(path)) throw std::runtime_error("no link " + path);
}

}  // namespace qx::bench
