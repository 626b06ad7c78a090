// Where rxsim finds the sample almanac when no --almanac is given: in the source tree beside a
// build's bin/, and for an installed rxsim in share/qx770-tools/ beside its bin/.
#include "almanac_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qx::rxsim {
namespace {

namespace fs = std::filesystem;

class DefaultAlmanac : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("rxsim_almanac_" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void make(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  fs::path root_;
};

TEST_F(DefaultAlmanac, AnInstalledRxsimUsesTheInstalledSample) {
  make(root_ / "usr/local/bin/rxsim");
  make(root_ / "usr/local/share/qx770-tools/sample.alm");
  EXPECT_EQ(default_almanac_path(root_ / "usr/local/bin/rxsim"),
            root_ / "usr/local/share/qx770-tools/sample.alm");
}

TEST_F(DefaultAlmanac, ABuildInTheTreeUsesTheTreesSample) {
  make(root_ / "build/bin/rxsim");
  make(root_ / "tests/data/sample.alm");
  make(root_ / "build/share/qx770-tools/sample.alm");  // the tree's copy comes first
  EXPECT_EQ(default_almanac_path(root_ / "build/bin/rxsim"), root_ / "tests/data/sample.alm");
}

TEST_F(DefaultAlmanac, ElseTheTreeRxsimWasBuiltFrom) {
  make(root_ / "opt/bin/rxsim");
  const fs::path fallback = default_almanac_path(root_ / "opt/bin/rxsim");
  EXPECT_EQ(fallback.filename(), "sample.alm");
  EXPECT_EQ(fallback.parent_path().filename(), "data");
}

}  // namespace
}  // namespace qx::rxsim
