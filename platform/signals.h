// Signals of a terminal program. SIGINT, SIGTERM and SIGHUP are recorded and wake the console's
// wait through a self-pipe; the console then throws SignalExit, so the program unwinds, flushes
// and closes its files, restores the terminal and exits 128 + the signal number. A program
// that computes for long calls check_signal() in its loop. A second such signal while the first
// is still pending means the program is not listening: the terminal is restored at once and the
// signal takes its default action.
//
// A crash (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL) restores the terminal and then goes to the
// handler that was there before (the default action, or a sanitizer's report).
//
// SIGTSTP (Ctrl-Z) puts the terminal back in the shell's mode before the process stops and
// back in the program's mode when it continues, then asks for a full redraw; SIGWINCH asks for
// a size check. Both are flags the console takes with take_redraw_request()/take_resize().
//
// The handlers use only async-signal-safe calls (write, tcsetattr, sigaction, raise). There is
// one set of handlers per process, so their state is the one static record in signals.cpp.
#pragma once

#include <cstddef>
#include <termios.h>

namespace qx {

// What to send to the terminal to leave or re-enter the program's mode from a signal handler.
struct TerminalModes {
  int fd = -1;
  termios shell{};    // the mode the program found
  termios program{};  // the mode the program runs in
  char leave[256]{};  // control strings that leave the program's screen (shown cursor, normal
  std::size_t leave_size = 0;  // attributes, the shell's screen)
  char enter[256]{};  // and re-enter it
  std::size_t enter_size = 0;
};

class SignalHandlers {
 public:
  // Installs the handlers (only one instance may exist at a time: std::logic_error otherwise).
  explicit SignalHandlers(bool job_control = true);
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // The terminal the handlers restore; none until set. Set again after a mode change.
  void set_terminal(const TerminalModes& modes);
  void clear_terminal();

  // Readable whenever a signal wants attention; drained by the take_ functions.
  int wake_fd() const;
  void drain_wake();
  bool take_resize();
  bool take_redraw_request();
};

// Writes all of `data` to `fd`, again after EINTR; stops at an error. Async-signal-safe.
void write_all(int fd, const char* data, std::size_t size);

// 0, or the first of SIGINT, SIGTERM, SIGHUP received.
int pending_signal();
// Throws SignalExit when a signal is pending.
void check_signal();
// For tests: forget a pending signal.
void clear_pending_signal();

// SIGPIPE ignored from now on: a write to a pipe whose reader went away fails with EPIPE
// instead of ending the process, so a program can say so and clean up.
void ignore_broken_pipe();

}  // namespace qx
