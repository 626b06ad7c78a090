// The built rxsim on real pseudo-terminals: what a host sees when it opens the line, sends
// commands and reads frames with the monitor's frame reader.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commands.h"
#include "frame.h"
#include "frame_reader.h"
#include "frame_splitter.h"
#include "message_decoder.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that the
// child gets the test's own environment.
extern char** environ;

namespace qx::rxsim {
namespace {

using Clock = std::chrono::steady_clock;

struct Received {
  std::vector<std::uint8_t> frame;
  double at_s = 0.0;  // since just before the host opened the line
};

// One rxsim process; its first line on stdout is the path a host opens. With `capture_stderr`
// its standard error is kept for stderr_text() (read it after the process ended).
class Rxsim {
 public:
  explicit Rxsim(std::vector<std::string> args, bool capture_stderr = false) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    int err[2] = {-1, -1};
    if (capture_stderr && pipe(err) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (capture_stderr) {
      posix_spawn_file_actions_adddup2(&actions, err[1], 2);
      posix_spawn_file_actions_addclose(&actions, err[0]);
    }
    args.insert(args.begin(), RXSIM_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, RXSIM_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = out[0];
    if (capture_stderr) {
      close(err[1]);
      stderr_ = err[0];
      fcntl(stderr_, F_SETFL, O_NONBLOCK);
    }
  }
  ~Rxsim() {
    stop();
    if (stdout_ >= 0) close(stdout_);
    if (stderr_ >= 0) close(stderr_);
  }
  // What rxsim wrote on standard error so far.
  std::string stderr_text() {
    char buf[4096];
    for (ssize_t n; stderr_ >= 0 && (n = read(stderr_, buf, sizeof buf)) > 0;) stderr_seen_.append(buf, static_cast<std::size_t>(n));
    return stderr_seen_;
  }
  // True when the process ended by a signal (as SIGPIPE would end it).
  bool killed_by_signal() const { return signaled_; }
  // The next line rxsim prints, waiting up to `seconds`.
  std::string next_line(double seconds = 30.0) {
    std::string line;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(stdout_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // SIGTERM and the exit status (-1 when it did not end normally).
  int stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    return wait_exit();
  }
  int wait_exit() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      signaled_ = WIFSIGNALED(status);
    }
    pid_ = -1;
    return status_;
  }
  bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  int status_ = -1;
  bool signaled_ = false;
  std::string stderr_seen_;
};

// The host end: opens the pty raw, sends commands, reads frames through FrameReader.
class Host {
 public:
  explicit Host(const std::string& path) : start_(Clock::now()) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
      termios t{};
      tcgetattr(fd_, &t);
      cfmakeraw(&t);
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Host() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void send(qx::CommandFrame c) {
    qx::append_checksum(c.span(), c.size - 2);
    ASSERT_EQ(write(fd_, c.bytes.data(), c.size), static_cast<ssize_t>(c.size));
  }
  // Frames read for `seconds`, or until `until` returns true for one of them or `enough` have
  // come, or the line ends.
  std::vector<Received> read_for(double seconds, const std::function<bool(const Received&)>& until = {},
                                 std::size_t enough = SIZE_MAX) {
    std::vector<Received> got;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 20);
      std::uint8_t buf[512];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if ((n < 0 && errno != EAGAIN) || (n <= 0 && (p.revents & (POLLHUP | POLLERR)) != 0)) {
        hung_up_ = true;
        break;
      }
      for (ssize_t i = 0; i < n; ++i) {
        if (reader_.feed(buf[i]) != qx::FrameReader::Feed::frame) continue;
        const auto f = reader_.frame();
        got.push_back({{f.begin(), f.end()}, std::chrono::duration<double>(Clock::now() - start_).count()});
        if ((until && until(got.back())) || got.size() >= enough) return got;
      }
    }
    return got;
  }
  bool hung_up() const { return hung_up_; }

 private:
  int fd_ = -1;
  qx::FrameReader reader_;
  Clock::time_point start_;
  bool hung_up_ = false;
};

// Byte 4 of a frame is its message type: in the acknowledgement 24 24 00 04 01 it is 01. Each
// comparison adds 0 or 1.
std::size_t count(const std::vector<Received>& frames, std::uint8_t type) {
  std::size_t n = 0;
  for (const Received& r : frames) n += r.frame[4] == type;
  return n;
}

// The process number keeps test processes that run at the same time from sharing a path.
std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("rxsim-test-") + std::to_string(getpid()) + "-" + name))
      .string();
}

// A directory of the test's own, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rxsim-scratch-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // path afterwards. On failure path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The overload with an error code is used because a destructor must not throw when removal
    // fails.
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(path_)) found.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare the whole listing with
    // a fixed vector.
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  // The variable is an int so that a 0xFF byte isn't mistaken for EOF. A file that can't be opened
  // gives an empty vector, the same as an empty file.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

void put_file(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// /dev/full as the character device 1,7: the only device these tests reach, through a link.
bool dev_full_is_the_device() {
  struct stat st {};
  // lstat doesn't follow links, so a symbolic link or regular file put in place of the device is
  // noticed. The failure test asks before its writes and again after each one.
  return lstat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 &&
         minor(st.st_rdev) == 7;
}

TEST(RxsimPty, AnswersARequestForTheNvramRecordAndRemovesItsLink) {
  const std::string link = temp_path("link");
  Rxsim sim({"--link", link, "--time", "2026-03-01T12:00:00Z", "--baud", "115200"});
  const std::string path = sim.next_line();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  ASSERT_EQ(std::filesystem::read_symlink(link).string(), path);
  Host host(link);
  ASSERT_TRUE(host.ok());
  host.send(qx::message_request(0x85, 1));
  // Stops at the first 0x85 frame. After a timeout the last frame may be of another type, which is
  // why its type is asserted again below.
  const auto got = host.read_for(3.0, [](const Received& r) { return r.frame[4] == 0x85; });
  ASSERT_FALSE(got.empty());
  ASSERT_EQ(got.back().frame[4], 0x85);
  EXPECT_EQ(got.back().frame.size(), 24u);
  qx::ReceiverState state;
  qx::decode_message(got.back().frame, state);
  // The record number in the reply matches the 1 in the request, and the decoder files the record
  // under that index. The rates 1 and 5 are the first and last of the default 1,1,1,5.
  EXPECT_EQ(got.back().frame[5], 1);
  EXPECT_EQ(state.setup_updated[1], 1);
  EXPECT_EQ(state.setup_record[1].rate_81, 1);
  EXPECT_EQ(state.setup_record[1].rate_84, 5);
  EXPECT_EQ(state.setup_record[1].mask_angle, 10);
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST(RxsimPty, SetupRatesOneZeroFiveZero) {
  // Five simulated seconds per second: 20 epochs in 4 s.
  Rxsim sim({"--time", "2026-03-01T12:00:00Z", "--pace", "5", "--baud", "115200"});
  Host host(sim.next_line());
  ASSERT_TRUE(host.ok());
  // The rates for 82 and 84 are not assigned here, and the counts below expect neither message to
  // appear.
  qx::SetupCommandFields f;
  f.setup_store = 1;
  f.rate_81 = 1;
  f.rate_83 = 5;
  f.pdop_cutoff = 1200;
  f.mask_angle = 10;
  host.send(qx::setup_command(f));
  const auto ack = host.read_for(3.0, [](const Received& r) { return r.frame[4] == 0x01; });
  ASSERT_FALSE(ack.empty());
  ASSERT_EQ(ack.back().frame, (std::vector<std::uint8_t>{0x24, 0x24, 0x00, 0x04, 0x01, 0x00, 0x05, 0x0A}));
  const auto got = host.read_for(4.0);
  // Count per simulated second by the time of week the 81s carry.
  std::vector<double> tow81, tow83;
  double last_tow = -1.0;
  for (const Received& r : got) {
    qx::ReceiverState s;
    qx::decode_message(r.frame, s);
    // The 83 frames are dated by the latest 81 before them. Until an 81 has been seen last_tow is
    // negative and an 83 is skipped.
    if (r.frame[4] == 0x81) tow81.push_back(last_tow = s.position_fix.fix_tow);
    if (r.frame[4] == 0x83 && last_tow >= 0) tow83.push_back(last_tow);
  }
  // The count may be off by three because the four seconds are wall-clock time. The steps checked
  // below are simulated time and must be exact: 1 s between 81s and 5 s between 83s, which gives
  // about 20 / 5 = 4 of the latter.
  EXPECT_NEAR(static_cast<double>(tow81.size()), 20.0, 3.0);
  EXPECT_EQ(count(got, 0x82), 0u);
  EXPECT_EQ(count(got, 0x84), 0u);
  EXPECT_NEAR(static_cast<double>(tow83.size()), 4.0, 1.0);
  for (std::size_t i = 1; i < tow81.size(); ++i) EXPECT_DOUBLE_EQ(tow81[i] - tow81[i - 1], 1.0);
  for (std::size_t i = 1; i < tow83.size(); ++i) EXPECT_DOUBLE_EQ(tow83[i] - tow83[i - 1], 5.0);
}

TEST(RxsimPty, RestartIsFollowedByTheAnnouncement) {
  Rxsim sim({"--time", "2026-03-01T12:00:00Z", "--baud", "115200"});
  Host host(sim.next_line());
  ASSERT_TRUE(host.ok());
  // Takes in and drops the frames sent before the restart, so they don't mix with the
  // announcement.
  host.read_for(0.3);
  host.send(qx::restart_command(2));
  std::vector<std::vector<std::uint8_t>> announced;
  // Other messages may arrive in between; only 01 frames are collected, and reading stops at the
  // second. Byte 5 must then run 0, 1 in that order.
  host.read_for(3.0, [&](const Received& r) {
    if (r.frame[4] == 0x01) announced.push_back(r.frame);
    return announced.size() == 2;
  });
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced[0][5], 0);
  EXPECT_EQ(announced[1][5], 1);
  // And the fix sequence starts again from sky search.
  host.send(qx::message_request(0x84, 0));
  const auto after = host.read_for(3.0, [](const Received& r) { return r.frame[4] == 0x84; });
  ASSERT_FALSE(after.empty());
  ASSERT_EQ(after.back().frame[4], 0x84);
  EXPECT_LE(after.back().frame[10], 1);
  EXPECT_NE(after.back().frame[11] & 0x02, 0);  // no first fix yet
}

TEST(RxsimPty, ReplaySendsTheLogInOrderAtItsPace) {
  const std::string log = temp_path("replay.log");
  {
    Rxsim writer({"--write-log", log, "--epochs", "6", "--time", "2026-03-01T12:00:00Z"});
    ASSERT_EQ(writer.wait_exit(), 0);
  }
  std::FILE* file = std::fopen(log.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<std::uint8_t> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  const auto expected = split_frames(bytes);
  ASSERT_EQ(expected.size(), 6u * 3 + 2);

  Rxsim sim({"--replay", log, "--pace", "2", "--baud", "115200"});
  Host host(sim.next_line());
  ASSERT_TRUE(host.ok());
  // Read until every frame is in; the bound is only for a replay that never ends.
  const auto got = host.read_for(60.0, [&](const Received&) { return false; }, expected.size());
  EXPECT_EQ(sim.wait_exit(), 0);  // the replay ends by itself
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].frame, expected[i]) << "frame " << i;
  // Six epochs at pace 2: the replay starts once the host has the line open and sends epoch i
  // half a second after the one before, never earlier (a loaded machine only makes it later:
  // a millisecond of the clock's rounding aside). At pace 1 the last would take 5 s.
  std::vector<double> epochs;
  for (const Received& r : got) {
    if (r.frame[4] == 0x81) epochs.push_back(r.at_s);
  }
  ASSERT_EQ(epochs.size(), 6u);
  for (std::size_t i = 0; i < epochs.size(); ++i) EXPECT_GE(epochs[i], 0.5 * static_cast<double>(i) - 0.002) << "epoch " << i;
  EXPECT_LT(epochs.back(), 5.0);
  std::filesystem::remove(log);
}

TEST(RxsimPty, RatesSetTheMessagesOfEachEpoch) {
  const std::string log = temp_path("rates.log");
  struct Row {
    const char* rates;
    std::size_t n81, n82, n83, n84;
  } rows[] = {
      {nullptr, 10, 10, 10, 2},  // the default 1,1,1,5
      {"1,1,1,1", 10, 10, 10, 10},
      {"2,0,5,1", 5, 0, 2, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rates != nullptr ? row.rates : "default");
    std::vector<std::string> args{"--write-log", log, "--epochs", "10", "--time", "2026-03-01T12:00:00Z"};
    if (row.rates != nullptr) args.insert(args.end(), {"--rates", row.rates});
    Rxsim writer(args);
    ASSERT_EQ(writer.wait_exit(), 0);
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(log.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    std::size_t n[4] = {};
    for (const auto& f : split_frames(bytes)) {
      // These two assertions also keep the index below within the four counters.
      ASSERT_GE(f[4], 0x81);
      ASSERT_LE(f[4], 0x84);
      ++n[f[4] - 0x81];
    }
    EXPECT_EQ(n[0], row.n81);
    EXPECT_EQ(n[1], row.n82);
    EXPECT_EQ(n[2], row.n83);
    EXPECT_EQ(n[3], row.n84);
  }
  std::filesystem::remove(log);
}

TEST(RxsimPty, WriteLogWritesThroughALinkAsGiven) {
  ScratchDir dir;
  put_file(dir / "real.log", "old contents, longer than nothing");
  // The target is relative, so it resolves against the directory of the link and not the working
  // directory of rxsim.
  std::filesystem::create_symlink("real.log", dir / "out.log");
  Rxsim writer({"--write-log", dir / "out.log", "--epochs", "6", "--time", "2026-03-01T12:00:00Z"});
  ASSERT_EQ(writer.wait_exit(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.log"));  // followed, not replaced
  EXPECT_EQ(split_frames(file_bytes(dir / "real.log")).size(), 6u * 3 + 2);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.log", "real.log"}));  // no temporary
}

TEST(RxsimPty, WriteLogFailuresNameTheFileAndTheReason) {
  if (!dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  ScratchDir dir;
  // Writes to /dev/full fail with "No space left on device". Going through a link means that a
  // program replacing its output file would replace the link and leave the device alone.
  std::filesystem::create_symlink("/dev/full", dir / "out.log");
  struct Row {
    std::string path;
    std::string said;
  } rows[] = {
      {dir / "out.log", "rxsim: cannot write " + (dir / "out.log") + ": No space left on device\n"},
      {dir / "missing/x.log", "rxsim: cannot open " + (dir / "missing/x.log") + ": No such file or directory\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Rxsim writer({"--write-log", row.path, "--epochs", "100"}, true);
    EXPECT_EQ(writer.wait_exit(), 1);
    // An exact comparison, so a second message or a missing file name fails too. The listing below
    // shows that neither the missing directory nor a temporary file was left behind.
    EXPECT_EQ(writer.stderr_text(), row.said);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.log"});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.log"));
    EXPECT_TRUE(dev_full_is_the_device());
  }
}

TEST(RxsimPty, WriteLogToAReaderThatGoesAwayIsAFailedWrite) {
  ScratchDir dir;
  const std::string fifo = dir / "log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The read end is opened first, without blocking, so that neither side waits for the other.
  // O_CLOEXEC matters: if rxsim inherited this descriptor, the fifo would still have a reader
  // after the close below and the write would not fail.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // Enough epochs that rxsim is still writing when the reader leaves; a full fifo holds it back
  // until then.
  Rxsim writer({"--write-log", fifo, "--epochs", "10000000"}, true);
  // Take a little of the log, then go away.
  std::size_t got = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (got < 1000 && Clock::now() < deadline) {
    pollfd p{reader, POLLIN, 0};
    poll(&p, 1, 50);
    std::uint8_t buf[512];
    const ssize_t n = read(reader, buf, sizeof buf);
    // A read returns 0 until rxsim has opened the fifo, so zero is not taken as the end here.
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  close(reader);
  EXPECT_GE(got, 1000u);
  EXPECT_EQ(writer.wait_exit(), 1);
  // A write without a reader raises SIGPIPE, which kills a process by default; rxsim has to
  // survive it and report the error itself.
  EXPECT_FALSE(writer.killed_by_signal());
  EXPECT_EQ(writer.stderr_text(), "rxsim: cannot write " + fifo + ": Broken pipe\n");
}

TEST(RxsimPty, FilesThatCannotServeEndWithStatus1AndSayWhy) {
  ScratchDir dir;
  put_file(dir / "com1", "a file of someone else's");
  put_file(dir / "noframes.log", "no frame in here, only text $$ and more text\n");
  put_file(dir / "short.alm", std::string(100, '\0'));
  struct Row {
    std::vector<std::string> args;
    std::string said;
  } rows[] = {
      {{"--link", dir / "com1"}, "rxsim: " + (dir / "com1") + " exists and is not a symbolic link; not replacing it\n"},
      {{"--replay", dir / "noframes.log"}, "rxsim: " + (dir / "noframes.log") + " holds no valid frame\n"},
      {{"--replay", dir / "nosuch.log"},
       "rxsim: cannot read " + (dir / "nosuch.log") + ": No such file or directory\n"},
      {{"--almanac", dir / "nosuch.alm"},
       "rxsim: cannot read almanac " + (dir / "nosuch.alm") + ": No such file or directory\n"},
      {{"--almanac", dir / "short.alm"},
       "rxsim: " + (dir / "short.alm") + " holds no almanac frame (1032 bytes from \"$$\" 04 04 86)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    Rxsim sim(row.args, true);
    EXPECT_EQ(sim.wait_exit(), 1);
    EXPECT_EQ(sim.stderr_text(), row.said);
  }
  EXPECT_EQ(file_bytes(dir / "com1"), (std::vector<std::uint8_t>{'a', ' ', 'f', 'i', 'l', 'e', ' ', 'o', 'f', ' ', 's', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's', 'e', '\'', 's'}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"com1", "noframes.log", "short.alm"}));
}

TEST(RxsimPty, HangupComesBackOnANewPtyBehindTheLink) {
  const std::string link = temp_path("hangup-link");
  Rxsim sim({"--link", link, "--hangup-after", "2.5", "--time", "2026-03-01T12:00:00Z", "--baud", "115200", "-v"},
            true);
  const std::string first = sim.next_line();
  Host host(link);
  ASSERT_TRUE(host.ok());
  // Ends early at the hang-up, due 2.5 s after the start, so the 4 s is only a limit.
  const auto before = host.read_for(4.0);  // epochs at 1 s and 2 s, then the hang-up
  EXPECT_TRUE(host.hung_up());
  EXPECT_GE(count(before, 0x81), 1u);
  const std::string second = sim.next_line(3.0);
  ASSERT_EQ(second.rfind("/dev/pts/", 0), 0u);
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), second);
  // Opens by the link, not by the new path, as a host would that knows only the fixed name.
  Host again(link);
  ASSERT_TRUE(again.ok());
  const auto after = again.read_for(3.0, [](const Received& r) { return r.frame[4] == 0x81; });
  EXPECT_GE(count(after, 0x81), 1u);
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  // Read after stop(), so the notes of the whole run are in the pipe.
  const std::string notes = sim.stderr_text();
  EXPECT_NE(notes.find("rxsim: line hung up\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("rxsim: line back on " + second + "\n"), std::string::npos) << notes;
}

TEST(RxsimPty, DrivesAnExistingDevice) {
  // Here the test holds the master side and rxsim gets the other end as if it were a serial
  // device. grantpt and unlockpt must come before anyone opens that end.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
  const std::string slave = ptsname(master);
  Rxsim sim({"--device", slave, "--time", "2026-03-01T12:00:00Z", "--baud", "115200"});
  EXPECT_EQ(sim.next_line(), slave);
  qx::FrameReader reader;
  std::size_t frames = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  while (frames < 3 && Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    poll(&p, 1, 50);
    std::uint8_t buf[256];
    const ssize_t n = read(master, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) frames += reader.feed(buf[i]) == qx::FrameReader::Feed::frame;
  }
  EXPECT_GE(frames, 3u);
  EXPECT_EQ(sim.stop(), 0);
  close(master);
}

// The parser's exit code has to come out as the status of the process, for a bad baud rate and for
// a rate above 255 alike.
TEST(RxsimPty, BadOptionsExitWithStatus2) {
  Rxsim sim({"--baud", "12345"});
  EXPECT_EQ(sim.wait_exit(), 2);
  Rxsim rates({"--rates", "1,1,1,256"});
  EXPECT_EQ(rates.wait_exit(), 2);
}

}  // namespace
}  // namespace qx::rxsim
