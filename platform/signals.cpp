#include "signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <stdexcept>

#include "console.h"

namespace qx {
namespace {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A crash (abort, a failed assertion, a fault) still gives the terminal back.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The one record the handlers can reach. Everything here is set before the handlers are
// installed or read with atomics.
struct HandlerState {
  std::atomic<bool> installed{false};
  std::atomic<int> pending{0};
  std::atomic<bool> resize{false};
  std::atomic<bool> redraw{false};
  std::atomic<bool> terminal_set{false};
  std::atomic<bool> terminal_left{false};  // the terminal is in the shell's mode already
  int pipe_read = -1;
  int pipe_write = -1;
  TerminalModes modes;
  struct sigaction old_exit[std::size(kExitSignals)];
  struct sigaction old_crash[std::size(kCrashSignals)];
  struct sigaction old_tstp;
  struct sigaction old_winch;
  struct sigaction old_cont;
  bool job_control = false;
};

HandlerState state;

void install(int signo, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signo, &action, old);
}

void wake() {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(state.pipe_write, &byte, 1);  // full pipe: awake anyway
  errno = saved;
}

void leave_terminal() {
  if (!state.terminal_set.load() || state.terminal_left.exchange(true)) return;
  write_all(state.modes.fd, state.modes.leave, state.modes.leave_size);
  tcsetattr(state.modes.fd, TCSADRAIN, &state.modes.shell);
}

void enter_terminal() {
  if (!state.terminal_set.load() || !state.terminal_left.exchange(false)) return;
  tcsetattr(state.modes.fd, TCSADRAIN, &state.modes.program);
  write_all(state.modes.fd, state.modes.enter, state.modes.enter_size);
}

void on_exit_signal(int signo) {
  int expected = 0;
  if (state.pending.compare_exchange_strong(expected, signo)) {
    wake();
    return;
  }
  // Asked twice: the program is not listening. Restore and die of the signal.
  const int saved = errno;
  leave_terminal();
  signal(signo, SIG_DFL);
  raise(signo);
  errno = saved;
}

void on_stop_signal(int) {
  const int saved = errno;
  leave_terminal();
  // Stop with the default action, then take the signal again when continued.
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Here after SIGCONT.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, on_stop_signal, nullptr);
  enter_terminal();
  state.redraw.store(true);
  wake();
  errno = saved;
}

int crash_index(int signo) {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signo) return static_cast<int>(i);
  }
  return -1;
}

void on_crash_signal(int signo, siginfo_t* info, void*) {
  leave_terminal();
  // Hand the signal to whoever had it before (the default action, or a sanitizer's report):
  // abort() and a fault repeat it when this returns; a signal sent by kill() is raised again.
  const int i = crash_index(signo);
  if (i >= 0) sigaction(signo, &state.old_crash[i], nullptr);
  if (info != nullptr && info->si_code <= 0) raise(signo);
}

// Continued after a stop that did not pass through on_stop_signal (SIGSTOP): the screen may
// have been drawn over meanwhile.
void on_continue_signal(int) {
  state.redraw.store(true);
  wake();
}

void on_resize_signal(int) {
  state.resize.store(true);
  wake();
}

}  // namespace

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

SignalHandlers::SignalHandlers(bool job_control) {
  if (state.installed.exchange(true)) throw std::logic_error("signal handlers installed twice");
  int fds[2];
  if (pipe(fds) != 0) {
    state.installed.store(false);
    throw std::runtime_error("cannot create the signal pipe");
  }
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  state.pipe_read = fds[0];
  state.pipe_write = fds[1];
  state.pending.store(0);
  state.resize.store(false);
  state.redraw.store(false);
  state.job_control = job_control;
  for (std::size_t i = 0; i < std::size(kExitSignals); ++i) {
    install(kExitSignals[i], on_exit_signal, &state.old_exit[i]);
    // A signal the program was started with ignored (nohup, a background job) stays ignored.
    if (state.old_exit[i].sa_handler == SIG_IGN) {
      sigaction(kExitSignals[i], &state.old_exit[i], nullptr);
    }
  }
  install(SIGWINCH, on_resize_signal, &state.old_winch);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_crash_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(kCrashSignals[i], &action, &state.old_crash[i]);
  }
  if (job_control) {
    install(SIGTSTP, on_stop_signal, &state.old_tstp);
    install(SIGCONT, on_continue_signal, &state.old_cont);
  }
}

SignalHandlers::~SignalHandlers() {
  if (state.job_control) {
    sigaction(SIGCONT, &state.old_cont, nullptr);
    sigaction(SIGTSTP, &state.old_tstp, nullptr);
  }
  sigaction(SIGWINCH, &state.old_winch, nullptr);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    sigaction(kCrashSignals[i], &state.old_crash[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kExitSignals); ++i) {
    sigaction(kExitSignals[i], &state.old_exit[i], nullptr);
  }
  state.terminal_set.store(false);
  close(state.pipe_read);
  close(state.pipe_write);
  state.pipe_read = state.pipe_write = -1;
  state.installed.store(false);
}

void SignalHandlers::set_terminal(const TerminalModes& modes) {
  // The handlers must not read the record while it changes.
  state.terminal_set.store(false);
  state.modes = modes;
  state.terminal_left.store(false);
  state.terminal_set.store(true);
}

void SignalHandlers::clear_terminal() { state.terminal_set.store(false); }

int SignalHandlers::wake_fd() const { return state.pipe_read; }

void SignalHandlers::drain_wake() {
  char buffer[64];
  while (read(state.pipe_read, buffer, sizeof buffer) > 0) {
  }
}

bool SignalHandlers::take_resize() { return state.resize.exchange(false); }

bool SignalHandlers::take_redraw_request() { return state.redraw.exchange(false); }

int pending_signal() { return state.pending.load(); }

void check_signal() {
  if (const int signo = state.pending.load()) throw SignalExit(signo);
}

void clear_pending_signal() { state.pending.store(0); }

void ignore_broken_pipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace qx
