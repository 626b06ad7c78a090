#include "linked_pty.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace qx {
namespace {

std::runtime_error os_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

void make_raw(int fd, bool keep_rate = false) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  const speed_t in = cfgetispeed(&t);
  const speed_t out = cfgetospeed(&t);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  t.c_cc[VMIN] = 1;  // a blocking read on the other end waits for a byte instead of seeing EOF
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, keep_rate ? in : B9600);
  cfsetospeed(&t, keep_rate ? out : B9600);
  tcsetattr(fd, TCSANOW, &t);
}

// The gid of a group by name; nullopt when the system has no such group.
std::optional<gid_t> group_id(const char* name) {
  long size = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  group entry{};
  group* found = nullptr;
  while (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr) return std::nullopt;
  return found->gr_gid;
}

}  // namespace

LinkedPty::LinkedPty(std::optional<std::string> link, PtyAccess access)
    : link_(std::move(link)), access_(access) {
  try {
    open_pty();
  } catch (...) {
    close_master();
    throw;
  }
}

void LinkedPty::make_peer_raw() {
  if (master_ >= 0) make_raw(master_, /*keep_rate=*/true);
}

LinkedPty::~LinkedPty() {
  remove_link();
  close_master();
}

bool LinkedPty::peer_open() const {
  if (master_ < 0) return false;
  pollfd p{master_, 0, 0};
  return poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

void LinkedPty::hang_up() { close_master(); }

bool LinkedPty::reopen() {
  close_master();
  try {
    open_pty();
    return true;
  } catch (const std::runtime_error&) {
    close_master();
    return false;
  }
}

void LinkedPty::close_master() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void LinkedPty::open_pty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) throw os_error("cannot create a pseudo-terminal");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw os_error("cannot unlock the pseudo-terminal");
  }
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) throw os_error("cannot name the pseudo-terminal");
  peer_path_ = name;
  // The settings and the access are set on the other end once; they stay with the pty. Closing
  // it again leaves the line "hung up" until a host opens it, so nothing piles up for nobody.
  const int peer = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (peer < 0) throw os_error("cannot open " + peer_path_);
  make_raw(peer);
  grant_access(peer);
  ::close(peer);
  if (link_) point_link();
}

void LinkedPty::grant_access(int peer_fd) {
  access_problem_.clear();
  if (access_ != PtyAccess::serial_group) return;
  const std::optional<gid_t> gid = group_id(kSerialGroup);
  if (!gid) {
    access_problem_ = std::string("this system has no group ") + kSerialGroup;
    return;
  }
  // The group first: a pty that stays in the tty group is never opened up to that group.
  if (fchown(peer_fd, static_cast<uid_t>(-1), *gid) != 0) {
    access_problem_ = "cannot give " + peer_path_ + " to group " + kSerialGroup + ": " +
                      std::strerror(errno) + (errno == EPERM ? " (not a member of it)" : "");
    return;
  }
  if (fchmod(peer_fd, 0660) != 0) {
    access_problem_ = "cannot make " + peer_path_ + " readable and writable by group " +
                      kSerialGroup + ": " + std::strerror(errno);
  }
}

void LinkedPty::point_link() {
  struct stat st {};
  if (lstat(link_->c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      throw std::runtime_error(*link_ + " exists and is not a symbolic link; not replacing it");
    }
    ::unlink(link_->c_str());
  }
  if (symlink(peer_path_.c_str(), link_->c_str()) != 0) throw os_error("cannot create " + *link_);
  linked_path_ = peer_path_;
}

void LinkedPty::remove_link() {
  if (!link_ || linked_path_.empty()) return;
  char target[4096];
  const ssize_t n = readlink(link_->c_str(), target, sizeof target - 1);
  // Only our own link goes; a link someone re-pointed meanwhile stays.
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == linked_path_) {
    ::unlink(link_->c_str());
  }
  linked_path_.clear();
}

}  // namespace qx
