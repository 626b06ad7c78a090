// The pty behind a link: what a host sees at the link, the raw line, the link rules (replace
// only a link, remove only our own), a hang-up and a new pty behind the same link, and the
// access given to the serial devices' group.
#include "linked_pty.h"
#include "scratch_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qx {
namespace {

namespace fs = std::filesystem;

using qx::test::ScratchDir;

// A host holding the other end open, through the link.
class Host {
 public:
  explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
  ~Host() { close(); }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A bound on a wait for something that is on its way: met by far on a loaded machine, reached
// only when it never comes.
constexpr int kArrivalMs = 20000;

// `count` bytes from `fd`, returning as soon as they are there; fewer when nothing more came
// within `wait_ms` of the last read.
std::string read_some(int fd, std::size_t count, int wait_ms = kArrivalMs) {
  std::string got;
  char chunk[256];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) break;
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, count - got.size()));
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

void write_text(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(LinkedPty, AHostAtTheLinkTalksRawWithTheMaster) {
  ScratchDir dir{"qx-pty"};
  const std::string link = dir / "gps0";
  {
    LinkedPty pty(link);
    ASSERT_EQ(fs::read_symlink(link).string(), pty.path());
    EXPECT_FALSE(pty.peer_open());

    Host host(link);
    ASSERT_TRUE(host.is_open());
    EXPECT_TRUE(pty.peer_open());
    termios t{};
    ASSERT_EQ(tcgetattr(host.fd(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0U);
    EXPECT_EQ(t.c_oflag & OPOST, 0U);

    // CR LF go through as they are, and what the host writes is not echoed back to it.
    write_text(pty.master_fd(), "$GPZDA*00\r\n");
    EXPECT_EQ(read_some(host.fd(), 11), "$GPZDA*00\r\n");
    write_text(host.fd(), "?WATCH\r\n");
    EXPECT_EQ(read_some(pty.master_fd(), 8), "?WATCH\r\n");
    // An echo would be there by now, the reply having come back through the same line.
    EXPECT_EQ(read_some(host.fd(), 1, 0), "");

    host.close();
    pollfd p{pty.master_fd(), 0, 0};  // woken by the hang-up alone
    ASSERT_EQ(poll(&p, 1, kArrivalMs), 1);
    EXPECT_FALSE(pty.peer_open());
  }
  EXPECT_FALSE(fs::is_symlink(link));
}

TEST(LinkedPty, TheMastersSidePutsBackTheRawModeAHostChanged) {
  LinkedPty pty(std::nullopt);
  Host host(pty.path());
  ASSERT_TRUE(host.is_open());
  termios t{};
  ASSERT_EQ(tcgetattr(host.fd(), &t), 0);
  t.c_lflag |= ECHO | ICANON;
  t.c_oflag |= OPOST | ONLCR;
  t.c_iflag |= ICRNL;
  t.c_cflag |= PARENB;
  cfsetspeed(&t, B4800);
  ASSERT_EQ(tcsetattr(host.fd(), TCSANOW, &t), 0);

  pty.make_peer_raw();
  ASSERT_EQ(tcgetattr(host.fd(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0U);
  EXPECT_EQ(t.c_oflag & OPOST, 0U);
  EXPECT_EQ(t.c_iflag & ICRNL, 0U);
  EXPECT_EQ(t.c_cflag & (PARENB | CSIZE), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));  // the host's rate stays
  write_text(host.fd(), "$$\r\n");
  EXPECT_EQ(read_some(pty.master_fd(), 4), "$$\r\n");
  EXPECT_EQ(read_some(host.fd(), 1), "") << "echoed";
}

TEST(LinkedPty, ReplacesOnlyALinkAndRemovesOnlyItsOwn) {
  ScratchDir dir{"qx-pty"};
  // An old link (a pty of an earlier run, gone) is replaced.
  fs::create_symlink("/dev/pts/nothing-here", dir / "old");
  {
    LinkedPty pty(dir / "old");
    EXPECT_EQ(fs::read_symlink(dir / "old").string(), pty.path());
  }
  EXPECT_FALSE(fs::is_symlink(dir / "old"));

  // A file, a folder: refused, left as they were.
  { std::ofstream(dir / "file") << "someone's"; }
  fs::create_directory(dir / "folder");
  for (const std::string name : {"file", "folder"}) {
    SCOPED_TRACE(name);
    try {
      LinkedPty pty(dir / name);
      ADD_FAILURE() << "replaced " << name;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), (dir / name) + " exists and is not a symbolic link; not replacing it");
    }
  }
  EXPECT_EQ(fs::file_size(dir / "file"), 9U);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));

  // A link someone re-pointed while the pty lived stays.
  {
    LinkedPty pty(dir / "moved");
    fs::remove(dir / "moved");
    fs::create_symlink("/dev/null", dir / "moved");
  }
  EXPECT_EQ(fs::read_symlink(dir / "moved").string(), "/dev/null");

  // A folder that does not exist: the reason.
  try {
    LinkedPty pty(dir / "no/such/folder/gps0");
    ADD_FAILURE() << "made a link in a missing folder";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot create " + (dir / "no/such/folder/gps0") +
                                         ": No such file or directory");
  }
}

TEST(LinkedPty, AHangUpEndsTheHostsLineAndReopenComesBackBehindTheLink) {
  ScratchDir dir{"qx-pty"};
  const std::string link = dir / "com1";
  LinkedPty pty(link);
  const std::string first = pty.path();
  Host host(link);
  ASSERT_TRUE(host.is_open());

  pty.hang_up();
  EXPECT_EQ(pty.master_fd(), -1);
  EXPECT_FALSE(pty.peer_open());
  char byte = 0;
  pollfd p{host.fd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kArrivalMs), 1);
  EXPECT_LE(::read(host.fd(), &byte, 1), 0);  // end of line or EIO: the receiver is gone
  EXPECT_EQ(fs::read_symlink(link).string(), first);

  ASSERT_TRUE(pty.reopen());
  EXPECT_GE(pty.master_fd(), 0);
  EXPECT_EQ(fs::read_symlink(link).string(), pty.path());
  Host again(link);
  ASSERT_TRUE(again.is_open());
  write_text(pty.master_fd(), "back\n");
  EXPECT_EQ(read_some(again.fd(), 5), "back\n");
}

TEST(LinkedPty, WithoutALinkThePtyIsReachedByItsPath) {
  LinkedPty pty(std::nullopt);
  EXPECT_FALSE(pty.link().has_value());
  Host host(pty.path());
  ASSERT_TRUE(host.is_open());
  write_text(host.fd(), "x");
  EXPECT_EQ(read_some(pty.master_fd(), 1), "x");
}

TEST(LinkedPty, TheSerialGroupMayReadAndWriteTheOtherEnd) {
  const group* dialout = getgrnam(kSerialGroup);
  if (dialout == nullptr) GTEST_SKIP() << "this system has no group " << kSerialGroup;
  LinkedPty owner_only(std::nullopt);
  LinkedPty shared(std::nullopt, PtyAccess::serial_group);
  struct stat own {}, grp {};
  ASSERT_EQ(stat(owner_only.path().c_str(), &own), 0);
  ASSERT_EQ(stat(shared.path().c_str(), &grp), 0);
  EXPECT_TRUE(owner_only.access_problem().empty());
  EXPECT_NE(own.st_gid, dialout->gr_gid);

  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  const bool may_give = geteuid() == 0 || getegid() == dialout->gr_gid ||
                        std::find(groups.begin(), groups.end(), dialout->gr_gid) != groups.end();
  if (may_give) {
    EXPECT_EQ(shared.access_problem(), "");
    EXPECT_EQ(grp.st_gid, dialout->gr_gid);
    EXPECT_EQ(grp.st_mode & 0777, 0660U);
  } else {
    // Not ours to give: the pty stays as private as a new one, and says why.
    EXPECT_NE(shared.access_problem().find("cannot give " + shared.path() + " to group dialout"),
              std::string::npos);
    EXPECT_NE(grp.st_gid, dialout->gr_gid);
    EXPECT_EQ(grp.st_mode & 0077, own.st_mode & 0077);
  }
}

}  // namespace
}  // namespace qx
