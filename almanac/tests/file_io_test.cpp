/*
 * Checks file_io::replace_file, which writes new content to a ".tmp" name beside the target and
 * then renames it over the target. A failure is forced at each stage in turn: the open, the write
 * and the rename. After each one the tests expect the old content in place, no temporary left
 * behind, and a cause that tells an open failure from the later ones.
 */
#include "file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "almanac_fixture.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// The two contents differ in length as well as in bytes, so a partial write or a leftover tail
// would show.
const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

TEST(ReplaceFile, ReplacesThroughTheTemporaryAndClearsTheCause) {
  test::ScratchDir dir;
  const fs::path file = dir.path() / "setup.dat";
  test::write_bytes(file, kOld);
  // Starts with an error set, so the test can see that a success clears it.
  std::error_code cause = std::make_error_code(std::errc::io_error);
  ASSERT_TRUE(file_io::replace_file(file, kNew, cause));
  EXPECT_FALSE(cause);
  EXPECT_EQ(test::read_bytes(file), kNew);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"setup.dat"});
  // The two-argument form does the same.
  ASSERT_TRUE(file_io::replace_file(file, kOld));
  EXPECT_EQ(test::read_bytes(file), kOld);
}

TEST(ReplaceFile, FailedWriteGivesItsCauseAndRemovesOnlyTheLink) {
  if (!test::dev_full_is_the_device()) GTEST_SKIP() << "/dev/full is not the character device 1,7";
  test::ScratchDir dir;
  const fs::path file = dir.path() / "sched.dat";
  test::write_bytes(file, kOld);
  // The temporary name leads to the device, so the open succeeds and the write fails.
  fs::create_symlink("/dev/full", dir.path() / "sched.dat.tmp");

  std::error_code cause;
  EXPECT_FALSE(file_io::replace_file(file, kNew, cause));
  EXPECT_EQ(cause, std::errc::no_space_on_device);
  // A failed write carries the plain generic category; a failed open has one of its own.
  EXPECT_EQ(cause.category(), std::generic_category());
  EXPECT_FALSE(file_io::is_open_failure(cause));

  // A writer that renamed anyway would have put the link in its place: never read through it.
  ASSERT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(test::read_bytes(file), kOld);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"sched.dat"});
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
  fs::create_directories(file / "x");  // a directory that is not empty cannot be renamed over
  std::error_code cause;
  EXPECT_FALSE(file_io::replace_file(file, kNew, cause));
  EXPECT_TRUE(cause);
  EXPECT_FALSE(file_io::is_open_failure(cause));
  // The system may report either condition for a rename onto a directory with content, so both are
  // accepted.
  EXPECT_TRUE(cause == std::errc::is_a_directory || cause == std::errc::directory_not_empty)
      << cause.message();
  EXPECT_TRUE(fs::is_directory(file / "x"));
  EXPECT_EQ(test::names_in(dir.path()), std::vector<std::string>{"rxdisp.cfg"});
}

TEST(ReplaceFile, FailedOpenIsToldApartFromADeviceError) {
  test::ScratchDir dir;
  std::error_code cause;
  // The parent directory is missing, so the temporary cannot even be opened.
  EXPECT_FALSE(file_io::replace_file(dir.path() / "missing" / "logs.dat", kNew, cause));
  EXPECT_TRUE(file_io::is_open_failure(cause));
  EXPECT_EQ(cause, std::errc::no_such_file_or_directory);  // compares by its errno value
  // The separate category marks the failure as an open failure, while value and message stay those
  // of ENOENT. Callers can thus still compare with std::errc.
  EXPECT_NE(cause.category(), std::generic_category());
  EXPECT_NE(cause.category(), std::system_category());
  EXPECT_EQ(cause.value(), ENOENT);
  EXPECT_EQ(cause.message(), std::generic_category().message(ENOENT));
  // The missing directory must not be created on the way.
  EXPECT_TRUE(test::names_in(dir.path()).empty());
}

}  // namespace
}  // namespace qx
