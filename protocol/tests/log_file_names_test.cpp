// The names of a raw log and of the files made from it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "log_file_names.h"

namespace qx {
namespace {

TEST(LogFileNames, CandidatesFailureNameAndOutputs) {
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    const char* failure;
    const char* output;
  };
  const std::vector<Case> cases = {
      {"raw3.log", {"raw3.log"}, "raw3.log", "raw3.OUT"},
      {"raw3", {"raw3", "raw3.LOG", "raw3.log"}, "raw3.LOG", "raw3.OUT"},
      {"DIR.X/RAW", {"DIR.X/RAW", "DIR.X/RAW.LOG", "DIR.X/RAW.log"}, "DIR.X/RAW.LOG",
       "DIR.X/RAW.OUT"},
      {"DIR.X\\RAW", {"DIR.X\\RAW", "DIR.X\\RAW.LOG", "DIR.X\\RAW.log"}, "DIR.X\\RAW.LOG",
       "DIR.X\\RAW.OUT"},
      {".hidden", {".hidden", ".hidden.LOG", ".hidden.log"}, ".hidden.LOG", ".hidden.OUT"},
      {"a.b.c", {"a.b.c"}, "a.b.c", "a.b.OUT"},
      {"", {"", ".LOG", ".log"}, ".LOG", ".OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(log_input_candidates(c.name), c.candidates);
    EXPECT_EQ(log_input_failure_name(c.name), c.failure);
    EXPECT_EQ(with_extension(c.name, ".OUT"), c.output);
  }
  EXPECT_EQ(lower_extension("OUT.SVG"), "svg");
  EXPECT_EQ(lower_extension("dir.pdf/out"), "");
}

TEST(LogFileNames, TheTriedTextNamesEveryCandidateAndTheFirstCause) {
  // The cause is passed in as an errno value and comes out as its message text.
  EXPECT_EQ(log_input_tried_text("nosuch", ENOENT),
            " (tried nosuch, nosuch.LOG, nosuch.log: No such file or directory)");
  EXPECT_EQ(log_input_tried_text("dir/raw.bin", EACCES), " (tried dir/raw.bin: Permission denied)");
}

}  // namespace
}  // namespace qx
