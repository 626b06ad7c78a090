/*
 * Exercises replace_file, and through it write_all, on real files in temporary folders, checking
 * the reported cause, the bytes left under the target name and the names left in the folder.
 * Failures come from the file system itself (a link to /dev/full, a directory in the way, an
 * absent folder, a full disk) or from FileCalls subclasses that fail chosen calls. Those
 * subclasses pass the other calls to the real system, so the files checked afterwards are what
 * that sequence of steps really leaves.
 */
#include "file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "almanac_fixture.h"
#include "full_disk.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

TEST(ReplaceFile, ReplacesThroughTheTemporaryAndClearsTheCause) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "setup.dat";
  test::write_bytes(file, kOld);
  // Starts as an error, so the check below proves that success clears it.
  std::error_code cause = std::make_error_code(std::errc::io_error);
  ASSERT_TRUE(file_io::replace_file(file, kNew, cause));
  EXPECT_FALSE(cause);
  EXPECT_EQ(test::read_bytes(file), kNew);
  // The single name shows that the rename used up the temporary.
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"setup.dat"});
  // The two-argument form does the same.
  ASSERT_TRUE(file_io::replace_file(file, kOld));
  EXPECT_EQ(test::read_bytes(file), kOld);
}

TEST(ReplaceFile, FailedWriteGivesItsCauseAndRemovesOnlyTheLink) {
  // The test relies on the device refusing writes with ENOSPC; an ordinary file at that path would
  // accept them.
  if (!test::dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  test::ScratchDir dir;
  const fs::path file = dir.path() / "sched.dat";
  test::write_bytes(file, kOld);
  // The temporary's name is taken by a link, which open follows, so the open succeeds and the
  // first write is what fails.
  fs::create_symlink("/dev/full", dir.path() / "sched.dat.tmp");

  std::error_code cause;
  EXPECT_FALSE(file_io::replace_file(file, kNew, cause));
  EXPECT_EQ(cause, std::errc::no_space_on_device);
  EXPECT_EQ(cause.category(), std::generic_category());
  EXPECT_FALSE(file_io::is_open_failure(cause));

  // A writer that renamed anyway would have put the link in its place: never read through it.
  ASSERT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(test::read_bytes(file), kOld);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"sched.dat"});
  // Cleanup must remove the link and leave the device it points to.
  EXPECT_TRUE(test::dev_full_is_the_device());

  // The two-argument form fails the same way.
  fs::create_symlink("/dev/full", dir.path() / "sched.dat.tmp");
  EXPECT_FALSE(file_io::replace_file(file, kNew));
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"sched.dat"});
  EXPECT_TRUE(test::dev_full_is_the_device());
}

TEST(ReplaceFile, FailedRenameGivesItsCauseAndNoTemporary) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "rxdisp.cfg";
  // Write, fsync and close succeed on the temporary here, so the rename is the first step to fail.
  fs::create_directories(file / "x");  // a directory that is not empty cannot be renamed over
  std::error_code cause;
  EXPECT_FALSE(file_io::replace_file(file, kNew, cause));
  EXPECT_TRUE(cause);
  EXPECT_FALSE(file_io::is_open_failure(cause));
  // Either errno is a legitimate answer to renaming a file over a directory that has contents.
  EXPECT_TRUE(cause == std::errc::is_a_directory || cause == std::errc::directory_not_empty)
      << cause.message();
  EXPECT_TRUE(fs::is_directory(file / "x"));
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"rxdisp.cfg"});
}

TEST(ReplaceFile, FailedOpenIsToldApartFromADeviceError) {
  test::ScratchDir dir;
  std::error_code cause;
  // open creates the file but not its folder, so "missing/logs.dat.tmp" fails with ENOENT before
  // anything is written.
  EXPECT_FALSE(file_io::replace_file(dir.path() / "missing" / "logs.dat", kNew, cause));
  EXPECT_TRUE(file_io::is_open_failure(cause));
  EXPECT_EQ(cause, std::errc::no_such_file_or_directory);  // compares by its errno value
  EXPECT_NE(cause.category(), std::generic_category());
  EXPECT_NE(cause.category(), std::system_category());
  EXPECT_EQ(cause.value(), ENOENT);
  EXPECT_EQ(cause.message(), std::generic_category().message(ENOENT));
  EXPECT_TRUE(test::names_in(dir.path()).empty());
}

// The real calls, each noted ("open setup.dat.tmp", "write", "fsync", "close", "rename",
// "open DIR", "fsync", "close"); the call named `fail` fails with `error` instead.
class WatchedCalls final : public file_io::FileCalls {
 public:
  // With the default empty `fail` no call matches, because each noted name has text, and the
  // object only records.
  WatchedCalls(fs::path dir, std::string fail = "", int error = 0)
      : dir_(std::move(dir)), fail_(std::move(fail)), error_(error) {}
  int open(const char* path, int flags, mode_t mode) override {
    // The folder is noted as "DIR" because its real name differs from run to run; `dir_` must
    // equal the target's parent path for this to match.
    const std::string name = fs::path(path) == dir_ ? "DIR" : fs::path(path).filename().string();
    if (failing("open " + name)) return -1;
    return FileCalls::open(path, flags, mode);
  }
  ssize_t write(int fd, const void* data, std::size_t size) override {
    if (failing("write")) return -1;
    return FileCalls::write(fd, data, size);
  }
  int fsync(int fd) override { return failing("fsync") ? -1 : FileCalls::fsync(fd); }
  int ftruncate(int fd, off_t length) override {
    return failing("ftruncate") ? -1 : FileCalls::ftruncate(fd, length);
  }
  int close(int fd) override {
    // The real close comes first, so a simulated failure does not leak the descriptor.
    const int result = FileCalls::close(fd);
    return failing("close") ? -1 : result;
  }
  int rename(const char* from, const char* to) override {
    return failing("rename") ? -1 : FileCalls::rename(from, to);
  }
  std::vector<std::string> calls;

 private:
  // Notes the call; true (errno set) when it is the one to fail, the first time it comes.
  bool failing(const std::string& call) {
    // Noted before the decision, so a call made to fail appears in the list too.
    calls.push_back(call);
    if (call != fail_ || failed_) return false;
    failed_ = true;
    // Set last, so that nothing between here and the caller's check can change errno.
    errno = error_;
    return true;
  }
  fs::path dir_;
  std::string fail_;
  int error_;
  bool failed_ = false;
};

TEST(ReplaceFile, WritesFlushesRenamesThenFlushesTheFolder) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "setup.dat";
  test::write_bytes(file, kOld);
  WatchedCalls calls(dir.path());
  std::error_code cause;
  ASSERT_TRUE(file_io::replace_file(file, kNew, cause, calls));
  // The last three entries belong to the folder: its open, fsync and close come only after the
  // rename.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"open setup.dat.tmp", "write", "fsync", "close",
                                                   "rename", "open DIR", "fsync", "close"}));
  EXPECT_EQ(test::read_bytes(file), kNew);
}

// One simulated failure: `call` must be spelled as WatchedCalls notes it, and `error` is the errno
// expected back in the cause.
struct FailedStep {
  const char* call;
  int error;
  bool replaced;  // the new file is in place all the same
};

class ReplaceFileStep : public ::testing::TestWithParam<FailedStep> {};

// Checks that the injected errno comes back unchanged and that later steps, such as closing the
// file or removing the temporary, do not overwrite it.
TEST_P(ReplaceFileStep, FailsWithItsCause) {
  const FailedStep& step = GetParam();
  test::ScratchDir dir;
  const fs::path file = dir.path() / "sched.dat";
  test::write_bytes(file, kOld);
  WatchedCalls calls(dir.path(), step.call, step.error);
  std::error_code cause;
  EXPECT_FALSE(file_io::replace_file(file, kNew, cause, calls));
  EXPECT_EQ(cause.value(), step.error);
  EXPECT_EQ(cause.category(), std::generic_category());
  // Before the rename the old bytes must survive; after it the new ones stay, although the call
  // returns false.
  EXPECT_EQ(test::read_bytes(file), step.replaced ? kNew : kOld);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"sched.dat"});
}

// Each row uses a different errno, so a cause taken from the wrong step would show. Only "open
// DIR" comes after the rename, hence its true, and it must report in the generic category because
// the open category is kept for the temporary.
INSTANTIATE_TEST_SUITE_P(EachStep, ReplaceFileStep,
                         ::testing::Values(FailedStep{"write", ENOSPC, false},
                                           FailedStep{"fsync", EIO, false},
                                           FailedStep{"close", EDQUOT, false},
                                           FailedStep{"rename", EROFS, false},
                                           FailedStep{"open DIR", EACCES, true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "open DIR" becomes "open_DIR".
                           std::string name = info.param.call;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST(ReplaceFile, AFolderWithoutFlushIsNoFailure) {
  // These two values are the ones sync_folder turns into success; another errno from the folder's
  // fsync would make the call fail.
  for (const int error : {EINVAL, ENOTSUP}) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "logs.dat";
    // The second fsync is the folder's.
    class FolderWithoutFsync final : public file_io::FileCalls {
     public:
      explicit FolderWithoutFsync(int error) : error_(error) {}
      int fsync(int fd) override {
        // Call 1 is the file's own flush and really runs; call 2 is refused.
        if (++count_ < 2) return FileCalls::fsync(fd);
        errno = error_;
        return -1;
      }

     private:
      int error_;
      int count_ = 0;
    } calls(error);
    std::error_code cause;
    EXPECT_TRUE(file_io::replace_file(file, kNew, cause, calls)) << cause.message();
    EXPECT_EQ(test::read_bytes(file), kNew);
  }
}

class ReplaceFileOnAFullDisk : public ::testing::TestWithParam<test::FullDiskKind> {};

TEST_P(ReplaceFileOnAFullDisk, KeepsTheOldFileAndNoTemporary) {
  const test::FullDiskKind kind = GetParam();
  const bool ran = test::run_on_full_disk(kind, 16384, [&](const fs::path& dir) {
    const fs::path file = dir / "sched.dat";
    test::write_bytes(file, kOld);
    std::error_code cause;
    // The 40000 bytes exceed the 16384 given to the helper, while the three old bytes fit, so the
    // old file can be written first and the replacement then runs out of room.
    EXPECT_FALSE(file_io::replace_file(file, std::vector<std::uint8_t>(40000, 'x'), cause));
    // Comparing whole error_code objects checks the category along with the number.
    EXPECT_EQ(cause, std::error_code(test::full_disk_errno(kind), std::generic_category()))
        << cause.message();
    EXPECT_EQ(test::read_bytes(file), kOld);
    EXPECT_EQ(test::names_in(dir), std::vector<std::string>{"sched.dat"});
  });
  // The skip stands outside the lambda because GTEST_SKIP returns only from the function that
  // contains it.
  if (!ran) GTEST_SKIP() << "no " << kind << " here";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ReplaceFileOnAFullDisk,
                         ::testing::Values(test::FullDiskKind::tmpfs,
                                           test::FullDiskKind::file_size_limit),
                         [](const auto& info) {
                           return info.param == test::FullDiskKind::tmpfs ? "tmpfs"
                                                                          : "file_size_limit";
                         });

TEST(WriteAll, GoesOnAfterAShortWriteAndEintr) {
  test::ScratchDir dir;
  class Piecemeal final : public file_io::FileCalls {
   public:
    ssize_t write(int fd, const void* data, std::size_t size) override {
      // Odd calls write at most 2 bytes and even calls fail with EINTR. The 9 bytes of kNew
      // therefore take nine calls: five that write 2, 2, 2, 2 and 1 bytes, with four interruptions
      // between them.
      if (++count_ % 2 == 0) {
        errno = EINTR;
        return -1;
      }
      return FileCalls::write(fd, data, std::min<std::size_t>(size, 2));
    }

   private:
    int count_ = 0;
  } calls;
  const fs::path file = dir.path() / "almanac.dat";
  std::error_code cause;
  ASSERT_TRUE(file_io::replace_file(file, kNew, cause, calls));
  // Equal bytes prove that no piece was lost, repeated or moved when the loop resumed.
  EXPECT_EQ(test::read_bytes(file), kNew);
}

}  // namespace
}  // namespace qx
