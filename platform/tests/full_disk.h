// A real full file system for a test. The body runs in a child process with $TMPDIR pointing
// into a folder where writing stops after about `room` bytes:
//  - tmpfs: a tmpfs of that size mounted over a scratch folder in a mount namespace of the
//    child's own (as root, or in a user namespace where the kernel allows one): a write past it
//    is cut short and the next one fails with ENOSPC;
//  - file_size_limit: the scratch folder itself with RLIMIT_FSIZE at `room` and SIGXFSZ ignored:
//    a write past the limit is cut short and the next one fails with EFBIG.
// Test failures inside the body fail the test. run_on_full_disk returns false, running nothing,
// where the kind cannot be had (no tmpfs may be mounted here).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace qx::test {

enum class FullDiskKind { tmpfs, file_size_limit };

inline std::ostream& operator<<(std::ostream& out, FullDiskKind kind) {
  return out << (kind == FullDiskKind::tmpfs ? "tmpfs" : "file_size_limit");
}

// The errno a write past the room fails with.
inline int full_disk_errno(FullDiskKind kind) {
  return kind == FullDiskKind::tmpfs ? ENOSPC : EFBIG;
}

namespace full_disk_detail {

inline bool write_text(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// In the child: a mount namespace of its own (in a user namespace of its own where it needs one)
// and a tmpfs of `room` bytes over `dir`.
inline bool mount_tmpfs(const std::filesystem::path& dir, std::size_t room) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    write_text("/proc/self/setgroups", "deny");
    if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  // Nothing mounted here reaches the rest of the system.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(room) + ",mode=0700";
  return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

}  // namespace full_disk_detail

inline bool run_on_full_disk(FullDiskKind kind, std::size_t room,
                             const std::function<void(const std::filesystem::path&)>& body) {
  constexpr int kUnavailable = 77;
  std::string pattern = (std::filesystem::temp_directory_path() / "qx-full-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::generic_category().message(errno);
    return true;
  }
  const std::filesystem::path dir = pattern;
  struct Removed {
    std::filesystem::path dir;
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } removed{dir};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::generic_category().message(errno);
    return true;
  }
  if (pid == 0) {
    if (kind == FullDiskKind::tmpfs) {
      if (!full_disk_detail::mount_tmpfs(dir, room)) ::_exit(kUnavailable);
    } else {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(room), static_cast<rlim_t>(room)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kUnavailable);
    }
    ::setenv("TMPDIR", dir.c_str(), 1);
    body(dir);
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kUnavailable) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the body on the full " << kind << " failed (its messages are above)";
  return true;
}

// Fills the folder's file system with a file of zeros until a write fails (on a tmpfs: no room
// is left; under a file size limit: only that file is full).
inline void fill_up(const std::filesystem::path& dir) {
  const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::vector<char> zeros(4096, 0);
  while (::write(fd, zeros.data(), zeros.size()) > 0) {
  }
  ::close(fd);
}

}  // namespace qx::test
