/*
 * Raises real signals and checks what the handlers do with them. Exit signals are recorded and
 * make a wake descriptor readable, and check_signal then turns the record into an exception in
 * normal code. The cases that end the process run in a forked child, with a pipe in place of the
 * terminal to show what was written on the way out. The handlers and the pending signal belong to
 * the whole process, so each test has to leave them as it found them.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console.h"
#include "signals.h"

namespace qx {
namespace {

bool readable(int fd) {
  // A timeout of 0 only looks: it neither waits nor takes anything from the descriptor.
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(Signals, ExitSignalsAreRecordedAndWakeTheWait) {
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    // Made anew in each round and destroyed at its end, since a second set alongside would throw.
    SignalHandlers handlers;
    EXPECT_EQ(pending_signal(), 0);
    EXPECT_NO_THROW(check_signal());
    EXPECT_FALSE(readable(handlers.wake_fd()));
    raise(signo);
    EXPECT_EQ(pending_signal(), signo);
    EXPECT_TRUE(readable(handlers.wake_fd()));
    try {
      check_signal();
      ADD_FAILURE() << "no SignalExit";
    } catch (const SignalExit& e) {
      EXPECT_EQ(e.signal, signo);
    }
    // The wake descriptor and the recorded signal are reset separately, and the next round expects
    // both to be idle.
    handlers.drain_wake();
    EXPECT_FALSE(readable(handlers.wake_fd()));
    clear_pending_signal();
  }
}

TEST(Signals, ResizeIsAFlag) {
  SignalHandlers handlers;
  EXPECT_FALSE(handlers.take_resize());
  raise(SIGWINCH);
  EXPECT_TRUE(readable(handlers.wake_fd()));
  EXPECT_TRUE(handlers.take_resize());
  EXPECT_FALSE(handlers.take_resize());
  // A resize wakes the wait but must not end the program.
  EXPECT_EQ(pending_signal(), 0);
}

TEST(Signals, OnlyOneSetOfHandlers) {
  SignalHandlers handlers;
  EXPECT_THROW(SignalHandlers second, std::logic_error);
}

// In a child: handlers whose "terminal" is a pipe, so the parent sees what a restore writes;
// `body` then ends the child by a signal. Returns what the child wrote and its end.
struct ChildEnd {
  std::string written;
  int status = 0;
};

template <typename Body>
ChildEnd run_child(Body body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    SignalHandlers handlers;
    TerminalModes modes;
    modes.fd = fds[1];
    std::memcpy(modes.leave, "LEAVE", 5);
    modes.leave_size = 5;
    handlers.set_terminal(modes);
    body();
    // _exit leaves the child at once, without running the exit handlers or flushing the stdio
    // buffers it copied from the test process.
    _exit(0);
  }
  // The parent must give up its own write end, or the read loop below would never see the end of
  // the pipe.
  close(fds[1]);
  ChildEnd end;
  char buffer[64];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    end.written.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  EXPECT_EQ(waitpid(child, &end.status, 0), child);
  return end;
}

TEST(Signals, ASecondSignalRestoresAndEndsAProgramThatDoesNotListen) {
  const ChildEnd end = run_child([] {
    raise(SIGTERM);
    raise(SIGTERM);  // the first is still pending: restore, then the default action
  });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  // The child dies of the signal itself instead of exiting with a code, so its parent can still
  // tell the cause.
  EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
  EXPECT_EQ(end.written, "LEAVE");
}

TEST(Signals, ACrashRestoresTheTerminalFirst) {
  const ChildEnd end = run_child([] { std::abort(); });
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGABRT);
  EXPECT_EQ(end.written, "LEAVE");
}

TEST(Signals, OneSignalOnlyRecords) {
  const ChildEnd end = run_child([] {
    raise(SIGINT);
    // The exit code carries the answer, because a failed expectation in the child would not reach
    // the parent's test result.
    _exit(pending_signal() == SIGINT ? 7 : 8);
  });
  ASSERT_TRUE(WIFEXITED(end.status));
  EXPECT_EQ(WEXITSTATUS(end.status), 7);
  EXPECT_EQ(end.written, "");
}

extern "C" void marker_handler(int) {}

// The handler of `signal` as a pointer, whichever form it was installed in.
void* handler_of(int signal) {
  struct sigaction now {};
  // With a null new action, sigaction only reports the current one.
  sigaction(signal, nullptr, &now);
  // The two handler fields may share storage, and SA_SIGINFO tells which of them is valid.
  return (now.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(now.sa_sigaction)
                                          : reinterpret_cast<void*>(now.sa_handler);
}

TEST(Signals, HandlersAreInstalledAndTheOnesBeforeComeBack) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGSEGV, SIGABRT};
  // A handler of someone else's before, so that coming back means more than "the default".
  struct sigaction marker {};
  marker.sa_handler = marker_handler;
  sigemptyset(&marker.sa_mask);
  struct sigaction saved_term {};
  sigaction(SIGTERM, &marker, &saved_term);
  void* before[std::size(signals)];
  for (std::size_t i = 0; i < std::size(signals); ++i) before[i] = handler_of(signals[i]);
  // Index 1 is SIGTERM; this makes sure that the marker really was in place beforehand.
  ASSERT_EQ(before[1], reinterpret_cast<void*>(marker_handler));
  {
    SignalHandlers handlers;
    for (std::size_t i = 0; i < std::size(signals); ++i) {
      SCOPED_TRACE(signals[i]);
      EXPECT_NE(handler_of(signals[i]), before[i]) << "not installed";
    }
  }
  for (std::size_t i = 0; i < std::size(signals); ++i) {
    SCOPED_TRACE(signals[i]);
    EXPECT_EQ(handler_of(signals[i]), before[i]) << "not removed";
  }
  // Puts back the SIGTERM action from before the marker, for the tests that follow.
  sigaction(SIGTERM, &saved_term, nullptr);
}

}  // namespace
}  // namespace qx
