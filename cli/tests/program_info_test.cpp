/*
 * Checks the exact text and status of the command-line helpers on string streams, without starting
 * a program. The larger tests are tables: a local Case holds the input and the expected results,
 * and one loop runs the rows, with SCOPED_TRACE telling which one failed. Where an answer is
 * tested, both streams are compared, so text on the wrong one fails too. An expected status of
 * nullopt stands for a program that goes on to run.
 */
#include "program_info.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "qx_version.h"

namespace qx::cli {
namespace {

constexpr const char* kUsage = "Usage: prog [--help | --version]\n";

// Written out apart from refuse_command_line, so a change of its wording makes rows fail instead
// of being followed by both sides.
std::string refusal(const std::string& reason) {
  return "prog: " + reason + "\nTry 'prog --help'.\n";
}

TEST(ProgramInfo, VersionTextNamesTheProgramThePackageAndTheRelease) {
  EXPECT_EQ(version_text("cdu"), std::string("cdu (qx770-tools) ") + kVersion + "\n");
  // The check above would hold with an empty kVersion too, since both sides use it; this one rules
  // that out.
  EXPECT_NE(std::string(kVersion), "");
}

TEST(ProgramInfo, ArgumentsLeaveOutTheProgramName) {
  char prog[] = "prog";
  char a[] = "a";
  char b[] = "--b";
  // Built like main's argv, with a null after the last word; argc 3 has to stop before it.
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
  // Rows with status 2 expect nothing on out: "--help x" must not print the help before it is
  // refused. The empty-argument row shows that "" counts as a word and is quoted as ''.
  const std::vector<Case> cases = {
      {"no argument: the program runs", {}, std::nullopt, "", ""},
      {"--help", {"--help"}, 0, kUsage, ""},
      {"-h", {"-h"}, 0, kUsage, ""},
      {"--version", {"--version"}, 0, version, ""},
      {"a word", {"COM2"}, 2, "", refusal("unexpected argument 'COM2'")},
      {"an unknown option", {"-x"}, 2, "", refusal("unexpected argument '-x'")},
      {"an option with a value", {"--help=all"}, 2, "",
       refusal("unexpected argument '--help=all'")},
      {"an empty argument", {""}, 2, "", refusal("unexpected argument ''")},
      {"a second argument after --help", {"--help", "x"}, 2, "",
       refusal("unexpected argument 'x'")},
      {"a second argument after --version", {"--version", "x"}, 2, "",
       refusal("unexpected argument 'x'")},
      {"--version twice", {"--version", "--version"}, 2, "",
       refusal("unexpected argument '--version'")},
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

TEST(ProgramInfo, ARefusalIsTheReasonAndWhereTheHelpIs) {
  std::ostringstream err;
  EXPECT_EQ(refuse_command_line("rawconv", "unknown option '-x'", err), kStatusBadUsage);
  EXPECT_EQ(err.str(), "rawconv: unknown option '-x'\nTry 'rawconv --help'.\n");
}

TEST(ProgramInfo, WrapWordsBreaksAtSpacesWithinTheWidth) {
  struct Case {
    const char* legend;
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  // Width 10 is met by 4 + 1 + 5 and passed by 4 + 1 + 6. In the last row, width 9, "one two" has
  // 7 and would need 13 with "three", while "four five" has exactly 9.
  const Case cases[] = {
      {"empty", "", 10, ""},
      {"fits exactly", "abcd efghi", 10, "abcd efghi"},
      {"one past the width", "abcd efghij", 10, "abcd\nefghij"},
      {"runs of spaces fold to one", "  a   b  ", 10, "a b"},
      {"a word wider than the line stands alone", "a abcdefghijkl b", 10, "a\nabcdefghijkl\nb"},
      {"several lines", "one two three four five", 9, "one two\nthree\nfour five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(wrap_words(c.text, c.width), c.wrapped);
  }
}

TEST(ProgramInfo, TheAnswerToAParsedCommandLine) {
  struct Case {
    const char* legend;
    bool help, version;
    std::optional<std::string> refused;
    std::optional<int> status;
    std::string out, err;
  };
  // The --help row carries a refusal as well and still expects 0, which fixes the order of the
  // checks in answer_parsed_line.
  const std::vector<Case> cases = {
      {"a line to run", false, false, std::nullopt, std::nullopt, "", ""},
      {"--help, before a refusal", true, false, "no log named", 0, kUsage, ""},
      {"--version", false, true, std::nullopt, 0, version_text("prog"), ""},
      {"a refused line", false, false, "unknown option '-x'", 2, "",
       "prog: unknown option '-x'\nTry 'prog --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    std::ostringstream out, err;
    EXPECT_EQ(answer_parsed_line("prog", kUsage, c.help, c.version, c.refused, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(ProgramInfo, AnOptionAndItsValue) {
  // -o and --size want a value; any other name, --svg among them, is a plain switch.
  const auto takes_value = [](std::string_view name) { return name == "-o" || name == "--size"; };
  struct Case {
    std::vector<std::string> args;
    std::string name;
    std::optional<std::string> value, refused;
    std::size_t next;  // the index after the option
  };
  // The "--size=" row has a word behind it that must stay unread, so next is 1; "-o" takes its
  // word and next is 2. In the "--svg=yes" row the value is kept beside the refusal.
  const std::vector<Case> cases = {
      {{"--svg", "log"}, "--svg", std::nullopt, std::nullopt, 1},
      {{"-o", "a.png", "log"}, "-o", "a.png", std::nullopt, 2},
      {{"--size=800x600"}, "--size", "800x600", std::nullopt, 1},
      {{"--size=", "x"}, "--size", "", std::nullopt, 1},
      {{"--size"}, "--size", std::nullopt, "option '--size' needs a value", 1},
      {{"--svg=yes"}, "--svg", "yes", "option '--svg' takes no value", 1},
      {{"-o=a.png"}, "-o=a.png", std::nullopt, std::nullopt, 1},  // '=' splits long options only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::size_t i = 0;
    const OptionWord word = read_option(c.args, i, takes_value);
    EXPECT_EQ(word.name, c.name);
    EXPECT_EQ(word.value, c.value);
    EXPECT_EQ(word.refused, c.refused);
    // read_option leaves i on the last word it used, hence the + 1.
    EXPECT_EQ(i + 1, c.next);
  }
}

}  // namespace
}  // namespace qx::cli
