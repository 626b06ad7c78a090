// The built qxd as a user runs it: the test plays the receiver on a pty of its own (qxd
// opens it with --device), and a host on the NMEA link. How each signal ends it (the signal raised
// again, the link gone), what it says on stderr, a line lost and back, and the endings with status 1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "linked_pty.h"
#include "receiver_frames.h"
#include "scratch_dir.h"


namespace qx::qxd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using qx::test::ScratchDir;

using qx::test::file_text;

// qxd with `args`; stdout and stderr go to files in `dir` (stdout to `stdout_fd` if given).
class Qxd {
 public:
  Qxd(const ScratchDir& dir, std::vector<std::string> args, int stdout_fd = -1)
      : process_(QXD_BINARY, with_week_floor(std::move(args)), dir / "stdout", dir / "stderr",
                 stdout_fd) {}
  void signal(int signo) const { process_.signal(signo); }
  // The wait status, or -1 when it did not end within `limit`.
  int wait_exit(std::chrono::milliseconds limit = 5s) { return process_.wait_exit(limit); }
  std::string stderr_text() const { return process_.err(); }

 private:
  // The simulated dates are of 2026: a week floor below them keeps them as they are.
  static std::vector<std::string> with_week_floor(std::vector<std::string> args) {
    args.insert(args.begin(), {"--week-floor", "2026-01-01"});
    return args;
  }
  qx::test::ChildProcess process_;
};

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A host on the NMEA link: reads until `wanted` has come (or a few seconds passed).
class Host {
 public:
  explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~Host() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool is_open() const { return fd_ >= 0; }
  std::string read_until(const std::string& wanted, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char chunk[4096];
    while (text_.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) text_.append(chunk, static_cast<std::size_t>(n));
      if (n == 0) break;
    }
    return text_;
  }

 private:
  int fd_;
  std::string text_;
};

// The receiver sends a second of frames every 200 ms, from `first_second` on, until the host has
// seen `wanted` (qxd may not have opened the line yet when the first ones go).
void talk_until(const LinkedPty& receiver, Host& host, const std::string& wanted, int first_second) {
  for (int s = first_second; s < first_second + 50; ++s) {
    test::send_whole(receiver.master_fd(), test::second_of(s));
    if (host.read_until(wanted, 200ms).find(wanted) != std::string::npos) return;
  }
}

TEST(QxdRun, EachStopSignalRemovesTheLinkAndEndsByThatSignal) {
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    ScratchDir dir{"qxd-run"};
    LinkedPty receiver(dir / "com1");
    const std::string link = dir / "gps0";
    const std::string raw = dir / "raw";
    Qxd qxd(dir, {"--device", dir / "com1", "--nmea", link, "--raw", raw, "--log-dir", dir / "logs"});
    ASSERT_TRUE(wait_until([&] { return fs::is_symlink(link) && fs::is_symlink(raw); }))
        << qxd.stderr_text();
    Host host(link);
    ASSERT_TRUE(host.is_open());
    talk_until(receiver, host, "$GPGGA,", 10);
    EXPECT_NE(host.read_until("").find(",2254.40800,S,04310.37400,W,1,"), std::string::npos)
        << host.read_until("");

    qxd.signal(signo);
    const int status = qxd.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;  // the signal raised again: 128 + n in a shell
    EXPECT_EQ(WTERMSIG(status), signo);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_FALSE(fs::is_symlink(raw));
    // The day's log holds whole seconds: the 84 held after the last 83 went in at the end.
    const std::string logged = file_text(dir / "logs/2026-03-01.LOG");
    EXPECT_GT(logged.size(), 0U);
    EXPECT_EQ(logged.size() % test::second_of(0).size(), 0U) << logged.size();
    const std::string said = qxd.stderr_text();
    const std::string first_line = said.substr(0, said.find('\n') + 1);
    const std::regex pts("/dev/pts/[0-9]+");
    EXPECT_EQ(std::regex_replace(first_line, pts, "PTS"),
              "qxd: receiver on " + (dir / "com1") + " at 9600 baud; raw line on PTS (link " + raw +
                  "); NMEA on PTS (link " + link + "); day logs in " + (dir / "logs") + "\n");
    EXPECT_EQ(said, first_line) << "one line for the start, none for the signal";
  }
}

TEST(QxdRun, AReceiverThatGoesAndComesBackIsSaidOnceEachWay) {
  ScratchDir dir{"qxd-run"};
  auto receiver = std::make_unique<LinkedPty>(dir / "com1");
  const std::string link = dir / "gps0";
  Qxd qxd(dir, {"--device", dir / "com1", "--nmea", link});
  ASSERT_TRUE(wait_until([&] { return fs::is_symlink(link); }));
  const std::string nmea_pty = fs::read_symlink(link);
  Host host(link);
  talk_until(*receiver, host, "$GPGGA,0000", 1);

  receiver.reset();  // the receiver's pty and its link are gone
  ASSERT_TRUE(wait_until([&] { return qxd.stderr_text().find("lost") != std::string::npos; }));
  std::this_thread::sleep_for(2500ms);  // reopens that fail meanwhile are the same loss
  receiver = std::make_unique<LinkedPty>(dir / "com1");
  talk_until(*receiver, host, "$GPGGA,0001", 100);  // 00:01:40 on
  EXPECT_NE(host.read_until("$GPGGA,0001").find("$GPGGA,0001"), std::string::npos);
  EXPECT_EQ(fs::read_symlink(link), nmea_pty);  // the same pty all along

  const std::string device = dir / "com1";
  const std::string said = qxd.stderr_text();
  const std::string lost = "qxd: lost the receiver's line " + device + " (";
  const std::string back = "qxd: the receiver's line " + device + " is back\n";
  ASSERT_NE(said.find(lost), std::string::npos) << said;
  EXPECT_EQ(said.find(lost), said.rfind(lost)) << said;
  EXPECT_EQ(said.find("trying again every second"), said.rfind("trying again every second"));
  EXPECT_TRUE(said.ends_with(back)) << said;
  qxd.signal(SIGTERM);
  const int status = qxd.wait_exit();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST(QxdRun, EndingsWithStatus1SayWhyAndLeaveNoLink) {
  ScratchDir dir{"qxd-run"};
  LinkedPty receiver(dir / "com1");
  { std::ofstream(dir / "taken") << "a file"; }
  for (const char* option : {"--nmea", "--raw"}) {
    SCOPED_TRACE(option);
    Qxd qxd(dir, {"--device", dir / "com1", "--nmea", dir / "gps0", option, dir / "taken"});
    const int status = qxd.wait_exit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(qxd.stderr_text(),
              "qxd: " + (dir / "taken") + " exists and is not a symbolic link; not replacing it\n");
    EXPECT_EQ(file_text(dir / "taken"), "a file");
    EXPECT_FALSE(fs::exists(dir / "gps0"));
  }
  {
    // --stdout into a pipe whose reader went away.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ::close(pipe_fds[0]);
    Qxd qxd(dir, {"--device", dir / "com1", "--nmea", dir / "gps0", "--stdout"}, pipe_fds[1]);
    ::close(pipe_fds[1]);
    ASSERT_TRUE(wait_until([&] { return fs::is_symlink(dir / "gps0"); }));
    int status = -1;
    for (int s = 0; s < 50 && status == -1; ++s) {
      test::send_whole(receiver.master_fd(), test::second_of(s));
      status = qxd.wait_exit(200ms);
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(qxd.stderr_text().ends_with("qxd: cannot write to standard output: Broken pipe\n"))
        << qxd.stderr_text();
    EXPECT_FALSE(fs::is_symlink(dir / "gps0"));
  }
}

}  // namespace
}  // namespace qx::qxd
