// A program a test starts: standard input from /dev/null, standard output to a file (or to a
// descriptor the test reads), standard error to a file; killed by its id when the test lets it
// go, so no test leaves a process behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qx::test {

// The whole content of a file ("" when it cannot be read).
inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ChildProcess {
 public:
  // Starts `program` with `args`; standard output to `out_path`, or to `out_fd` when it is not
  // -1; standard error to `err_path`. Throws std::runtime_error when it cannot start.
  ChildProcess(const std::string& program, std::vector<std::string> args,
               const std::string& out_path, const std::string& err_path, int out_fd = -1)
      : out_path_(out_path), err_path_(err_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + program);
  }
  ~ChildProcess() { stop(SIGKILL); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void signal(int signo) const {
    if (pid_ > 0) ::kill(pid_, signo);
  }
  // Sends `signo` and reaps the process.
  void stop(int signo = SIGTERM) {
    if (pid_ <= 0) return;
    ::kill(pid_, signo);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The wait status once the process has ended, or -1 when it has not within `limit` (a bound
  // for what never comes: the wait returns as soon as it ends).
  int wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  std::string out() const { return file_text(out_path_); }
  std::string err() const { return file_text(err_path_); }

 private:
  std::string out_path_, err_path_;
  pid_t pid_ = -1;
};

}  // namespace qx::test
