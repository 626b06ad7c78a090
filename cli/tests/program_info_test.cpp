#include "program_info.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qx_version.h"

namespace qx::cli {
namespace {

constexpr const char* kUsage = "Usage: prog [--help | --version]\n";

TEST(ProgramInfo, VersionTextNamesTheProgramThePackageAndTheRelease) {
  EXPECT_EQ(version_text("cdu"), std::string("cdu (qx770-tools) ") + kVersion + "\n");
  EXPECT_NE(std::string(kVersion), "");
}

TEST(ProgramInfo, ArgumentsLeaveOutTheProgramName) {
  char prog[] = "prog";
  char a[] = "a";
  char b[] = "--b";
  char* argv[] = {prog, a, b, nullptr};
  EXPECT_EQ(arguments(3, argv), (std::vector<std::string>{"a", "--b"}));
  EXPECT_TRUE(arguments(1, argv).empty());
  EXPECT_TRUE(arguments(0, nullptr).empty());
}

TEST(ProgramInfo, TheCommandLineOfAProgramWithoutArguments) {
  struct Case {
    const char* legend;
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  const std::string version = version_text("prog");
  const std::vector<Case> cases = {
      {"no argument: the program runs", {}, std::nullopt, "", ""},
      {"--help", {"--help"}, 0, kUsage, ""},
      {"-h", {"-h"}, 0, kUsage, ""},
      {"--version", {"--version"}, 0, version, ""},
      {"a word", {"COM2"}, 2, "", std::string("prog: unexpected argument 'COM2'\n") + kUsage},
      {"an unknown option", {"-x"}, 2, "", std::string("prog: unexpected argument '-x'\n") + kUsage},
      {"an option with a value", {"--help=all"}, 2, "",
       std::string("prog: unexpected argument '--help=all'\n") + kUsage},
      {"an empty argument", {""}, 2, "", std::string("prog: unexpected argument ''\n") + kUsage},
      {"a second argument after --help", {"--help", "x"}, 2, "",
       std::string("prog: unexpected argument 'x'\n") + kUsage},
      {"a second argument after --version", {"--version", "x"}, 2, "",
       std::string("prog: unexpected argument 'x'\n") + kUsage},
      {"--version twice", {"--version", "--version"}, 2, "",
       std::string("prog: unexpected argument '--version'\n") + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(answer_info_options("prog", kUsage, c.args, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
}  // namespace qx::cli
