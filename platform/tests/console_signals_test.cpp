#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "console.h"
#include "signals.h"

namespace qx {
namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(Signals, ExitSignalsAreRecordedAndWakeTheWait) {
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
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
  EXPECT_EQ(pending_signal(), 0);
}

TEST(Signals, OnlyOneSetOfHandlers) {
  SignalHandlers handlers;
  EXPECT_THROW(SignalHandlers second, std::logic_error);
}

TEST(Signals, ASecondSignalEndsAProgramThatDoesNotListen) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SignalHandlers handlers;
    raise(SIGTERM);
    raise(SIGTERM);  // still pending: default action
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(Signals, HandlersAreRemovedAgain) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  { SignalHandlers handlers; }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace qx
