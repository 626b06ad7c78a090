// The rawconv program as users run it: the built binary in a scratch directory, its arguments,
// prompt, messages, exit status and files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "log_builder.h"
#include "qx_version.h"
#include "test_files.h"

namespace qx::rawconv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::read_file;
using test::write_file;

// Two epochs.
Bytes sample_log() {
  // The values show up again in kPvtLines: 523456789 is read as 52.3456789 degrees and printed
  // with five decimals as 52.34568, and 134567890 becomes 13.45679.
  test::Fix fix;
  fix.a = 523456789;
  fix.b = 134567890;
  // An epoch here is a fix frame, a time frame and a track frame, in that order.
  Bytes log = test::join({fix_frame(fix), test::time_frame(1, 2, 3), test::track_frame(5)});
  // 1000 is one second: the first column of the PVT line goes from 302400.0 to 302401.0, in step
  // with the time frame's move from 1:02:03 to 1:02:04.
  fix.tow += 1000;
  // Four bytes that belong to no frame stand between the epochs, so each conversion of this log
  // also has to find the next frame again. The verbose test expects exactly these four as skipped.
  return test::join({log, Bytes{'j', 'u', 'n', 'k'}, fix_frame(fix), test::time_frame(1, 2, 4),
                     test::track_frame(5)});
}

// The whole PVT file for sample_log(), one CR LF line per epoch and no header. It depends on the
// values set there, so change both together.
const std::string kPvtLines =
    "302400.0  52.34568   13.45679     0      0.0   0.0\r\n"
    "302401.0  52.34568   13.45679     0      0.0   0.0\r\n";

// Each test gets its own empty directory. run() works inside it, so names in arguments and
// messages are relative to it.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::fresh_test_dir("rawconv_cli"); }
  void TearDown() override { fs::remove_all(dir_); }

  // What one run left behind: both streams in full and the exit status, or -1 when the shell did
  // not exit normally, a value no test expects.
  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  // Runs rawconv in the scratch directory; `args` is shell text (quoted by the caller).
  Run run(const std::string& args, const std::string& input = "") {
    // Written even when the input is empty, so a run that prompts for a name meets the end of the
    // file instead of waiting for the keyboard.
    write_file(dir_ / ".stdin", Bytes(input.begin(), input.end()));
    // The directory and the binary's path stand in single quotes, so neither may contain one. The
    // arguments are left to the shell, which is why a case with a backslash brings its own quotes.
    const std::string command = "cd '" + dir_.string() + "' && '" RAWCONV_BINARY "' " + args +
                                " <.stdin >.stdout 2>.stderr";
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not an exit code, so it has to be unpacked. The two output
    // files must be read here, before they are removed below.
    Run r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir_ / ".stdout"),
          read_file(dir_ / ".stderr")};
    fs::remove(dir_ / ".stdin");
    fs::remove(dir_ / ".stdout");
    fs::remove(dir_ / ".stderr");
    return r;
  }
  // The link itself is looked at, not its target, so a dangling link counts as existing too.
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_ / name)); }

  fs::path dir_;
};

TEST_F(CliTest, NamesOfTheInputAndTheOutputs) {
  struct Case {
    const char* legend;
    std::vector<std::string> files;  // inputs holding the sample log
    std::string args;
    std::string stdin_text;
    std::string out;
    // It must end in a four-character extension such as .OUT, because the check below cuts that
    // many characters off to get the stem.
    std::string report;  // the name of the report file written; the PVT file is beside it
  };
  // Out is compared whole: the prompt ends without a newline and appears only in the cases that
  // give no name as an argument.
  const std::vector<Case> cases = {
      {"no argument: the prompt, the name on stdin",
       {"DATA.LOG"},
       "",
       "DATA\n",
       "Enter raw data file: ",
       "DATA.OUT"},
      {"the typed name may end in CR LF",
       {"DATA.LOG"},
       "",
       "DATA\r\n",
       "Enter raw data file: ",
       "DATA.OUT"},
      {"NAME opens NAME.LOG", {"DATA.LOG"}, "DATA", "", "", "DATA.OUT"},
      {"NAME opens NAME.log", {"DATA.log"}, "DATA", "", "", "DATA.OUT"},
      {"NAME itself comes first", {"DATA", "DATA.LOG"}, "DATA", "", "", "DATA.OUT"},
      {"the extension is replaced", {"raw3.log"}, "raw3.log", "", "", "raw3.OUT"},
      {"a dot only in a directory: appended",
       {"DIR.X/RAW.LOG"},
       "DIR.X/RAW",
       "",
       "",
       "DIR.X/RAW.OUT"},
      {"a dot only in a directory, file without extension",
       {"DIR.X/RAW"},
       "DIR.X/RAW",
       "",
       "",
       "DIR.X/RAW.OUT"},
      {"a backslash separates too", {"DIR.X\\RAW.LOG"}, "'DIR.X\\RAW'", "", "", "DIR.X\\RAW.OUT"},
      {"a leading dot is not an extension", {".hidden.LOG"}, ".hidden", "", "", ".hidden.OUT"},
      {"further arguments are ignored", {"DATA.LOG"}, "DATA other things", "", "", "DATA.OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // A log left by an earlier case could be opened in place of the one meant: with DATA.LOG still
    // there, the DATA.log case would prove nothing. This removes the directory itself, and the
    // next line makes it again together with DIR.X.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "DIR.X");
    for (const std::string& file : c.files) write_file(dir_ / file, sample_log());
    const Run r = run(c.args, c.stdin_text);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    // DATA.OUT has eight characters, so the stem is the first four, DATA, and the PVT file is
    // DATA.PVT.
    const std::string stem = c.report.substr(0, c.report.size() - 4);
    EXPECT_EQ(read_file(dir_ / (stem + ".PVT")), kPvtLines);
    const std::string report = read_file(dir_ / c.report);
    EXPECT_EQ(report.substr(0, 14), " REP     POS\r\n");
    // Three header lines and one line for each of the two epochs.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5);
  }
}

// The message leads with the name itself if it has an extension, otherwise with NAME.LOG, then
// lists the names tried in order and one cause.
TEST_F(CliTest, AnInputThatDoesNotOpen) {
  struct Case {
    const char* legend;
    std::string args;
    std::string stdin_text;
    std::string err;
  };
  write_file(dir_ / "DATA.BIN.LOG", sample_log());  // must not be tried
  // FOLDER exists but is no file, while FOLDER.LOG and FOLDER.log are missing. The expected "Is a
  // directory" therefore shows that the cause comes from the first name, not the last one tried.
  fs::create_directory(dir_ / "FOLDER");
  const std::vector<Case> cases = {
      {"NAME.BIN missing: no .LOG tried", "DATA.BIN", "",
       "Could not open input file DATA.BIN (tried DATA.BIN: No such file or directory)\a\n"},
      {"NAME, NAME.LOG and NAME.log missing", "DATA", "",
       "Could not open input file DATA.LOG (tried DATA, DATA.LOG, DATA.log: No such file or "
       "directory)\a\n"},
      {"a directory does not open: the first name's cause", "FOLDER", "",
       "Could not open input file FOLDER.LOG (tried FOLDER, FOLDER.LOG, FOLDER.log: Is a "
       "directory)\a\n"},
      {"an empty name has no extension: .LOG is tried", "", "\n",
       "Could not open input file .LOG (tried , .LOG, .log: No such file or directory)\a\n"},
      {"no name at all on stdin", "", "",
       "Could not open input file .LOG (tried , .LOG, .log: No such file or directory)\a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Run r = run(c.args, c.stdin_text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  // No run above may leave an output behind. DATA.BIN.OUT would appear if the decoy DATA.BIN.LOG
  // had been opened after all.
  EXPECT_FALSE(exists("DATA.OUT"));
  EXPECT_FALSE(exists("DATA.BIN.OUT"));
}

// Finding no frames is a message, not a failure: the status stays 0 and both tables are still
// written.
TEST_F(CliTest, AFileWithoutFramesIsConvertedAndSaidSo) {
  struct Case {
    const char* legend;
    Bytes content;
    std::string err;
  };
  // The text contains $$, the two bytes that also begin the cut frame below, so they alone must
  // not count as a frame.
  const std::string text = "# Notes\nNot a log, but $$ and text\n";
  const std::string said = "DATA.LOG: no receiver frames found\n";
  // The last case separates frames from epochs: a lone time frame adds no line to the tables, yet
  // it is enough to silence the message.
  const std::vector<Case> cases = {
      {"a text file", Bytes(text.begin(), text.end()), said},
      {"an empty file", {}, said},
      {"a frame cut short", {'$', '$', 0x00, 0x2e, 0x81, 0x00}, said},
      {"a time frame without an epoch is a frame", test::time_frame(1, 2, 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    write_file(dir_ / "DATA.LOG", c.content);
    const Run r = run("DATA");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    const std::string report = read_file(dir_ / "DATA.OUT");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3);  // the header alone
    EXPECT_EQ(read_file(dir_ / "DATA.PVT"), "");
  }
}

TEST_F(CliTest, VerboseSaysOneLineAboutTheLog) {
  struct Case {
    const char* legend;
    Bytes log;
    std::string out;
  };
  // It starts from the same default time as the sample's first fix, so after the shift it lies 60
  // s behind that one and 59 s behind the second.
  test::Fix late;
  late.tow += 60000;  // a minute after the sample's epochs, at the 1 s steps before it: a gap
  const Bytes with_gap = test::join({sample_log(), fix_frame(late), test::time_frame(1, 3, 4),
                                     test::track_frame(5)});
  // The counts follow from the parts: two sample epochs plus the late one make 3, and the junk
  // between the sample epochs gives the 4 bytes. The noun changes with the number, as in "1 gap"
  // against "0 gaps".
  const std::vector<Case> cases = {
      {"two epochs and four stray bytes", sample_log(),
       "DATA.LOG: 2 epochs, 1994-06-15T01:02:03Z to 1994-06-15T01:02:04Z, 0 gaps, "
       "4 bytes skipped\n"},
      {"a gap in time", with_gap,
       "DATA.LOG: 3 epochs, 1994-06-15T01:02:03Z to 1994-06-15T01:03:04Z, 1 gap, "
       "4 bytes skipped\n"},
      {"no frames at all", Bytes{'x', 'y'}, "DATA.LOG: 0 epochs, no UTC time, 0 gaps, 2 bytes skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    write_file(dir_ / "DATA.LOG", c.log);
    // The option has to work on either side of the name.
    for (const char* option : {"-v DATA", "DATA --verbose"}) {
      const Run r = run(option);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, c.out);
    }
  }
  // Without -v a converted log says nothing.
  write_file(dir_ / "DATA.LOG", sample_log());
  const Run quiet = run("DATA");
  // The joined text is empty only if both streams are.
  EXPECT_EQ(quiet.out + quiet.err, "");
}

TEST_F(CliTest, AnInputThatCannotBeReadToItsEnd) {
  // /proc/self/mem opens for reading but its first page is not mapped: the first read fails.
  fs::create_symlink("/proc/self/mem", dir_ / "DATA.LOG");
  const Run r = run("DATA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not read input file DATA.LOG\a\n");
  // The failed run must leave the input's name in place, still as a link.
  EXPECT_TRUE(fs::is_symlink(dir_ / "DATA.LOG"));
}

TEST_F(CliTest, AnOutputThatDoesNotOpen) {
  write_file(dir_ / "DATA.LOG", sample_log());
  // A directory of that name cannot be opened for writing, whatever the user's rights, so this
  // works for root as well.
  fs::create_directory(dir_ / "DATA.OUT");
  Run r = run("DATA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file DATA.OUT\a\n");
  // The report file is opened first, so its failure ends the run before the PVT file is created.
  EXPECT_FALSE(exists("DATA.PVT"));

  // With the report's name free again, the second run gets as far as the PVT file.
  fs::remove(dir_ / "DATA.OUT");
  fs::create_directory(dir_ / "DATA.PVT");
  r = run("DATA");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file DATA.PVT\a\n");
  EXPECT_EQ(read_file(dir_ / "DATA.OUT"), "");  // created before, stays behind empty
}

TEST_F(CliTest, AFullDiskIsReportedWithTheFileName) {
  write_file(dir_ / "DATA.LOG", sample_log());
  for (const char* full : {"DATA.OUT", "DATA.PVT"}) {
    SCOPED_TRACE(full);
    // Both names are cleared so that the previous round's link cannot cause the failure. Removing
    // a link leaves /dev/full alone, and removing a missing file is no error.
    fs::remove(dir_ / "DATA.OUT");
    fs::remove(dir_ / "DATA.PVT");
    // /dev/full opens normally and refuses every write for lack of space, so the failure comes
    // while writing or flushing, not while opening.
    fs::create_symlink("/dev/full", dir_ / full);
    const Run r = run("DATA");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("Could not write output file ") + full + "\a\n");
  }
}

TEST_F(CliTest, AnOutputThatIsTheInputIsRefused) {
  const Bytes log = sample_log();
  // Replacing the extension of X.OUT with .OUT gives the same name back, so the report would
  // overwrite its own input.
  write_file(dir_ / "X.OUT", log);
  Run r = run("X.OUT");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file X.OUT\a\n");
  // Comparing the bytes shows that the input was not even truncated.
  EXPECT_EQ(read_file(dir_ / "X.OUT"), std::string(log.begin(), log.end()));
  EXPECT_FALSE(exists("X.PVT"));

  write_file(dir_ / "Y.PVT", log);  // the PVT name too, before the report file is touched
  r = run("Y.PVT");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file Y.PVT\a\n");
  EXPECT_EQ(read_file(dir_ / "Y.PVT"), std::string(log.begin(), log.end()));
  EXPECT_FALSE(exists("Y.OUT"));

  write_file(dir_ / "Z.LOG", log);  // through a link
  // Here the two names differ, Z.LOG and Z.OUT, but lead to one file, so comparing names would not
  // be enough. The link's target is relative to the link's own directory.
  fs::create_symlink("Z.LOG", dir_ / "Z.OUT");
  r = run("Z");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Could not open output file Z.OUT\a\n");
  EXPECT_EQ(read_file(dir_ / "Z.LOG"), std::string(log.begin(), log.end()));
}

TEST_F(CliTest, HelpPrintsTheUsage) {
  Run r = run("--help");
  EXPECT_EQ(r.status, 0);
  // With position 0, rfind matches only at the very start of the text.
  EXPECT_EQ(r.out.rfind("Usage: rawconv [OPTION]... [FILE]\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");

  write_file(dir_ / "--help", sample_log());  // a log of that name is reached as ./--help
  r = run("./--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir_ / "--help.PVT"), kPvtLines);
}

// Options stand anywhere and are answered (or refused) before any file is opened; the first
// other argument is the log. A log whose name starts with '-' is reached through its folder.
TEST_F(CliTest, OptionsAnywhereAndUnknownOptionsRefused) {
  struct Case {
    const char* legend;
    std::string args;
    int status;
    // Both texts are beginnings, so the rest of a long answer is left unchecked; an empty one
    // means that the stream must stay empty.
    std::string out_start;
    std::string err_start;
  };
  const std::string version = std::string("rawconv (qx770-tools) ") + kVersion + "\n";
  const std::string usage = "Usage: rawconv [OPTION]... [FILE]\n";
  const std::string try_help = "Try 'rawconv --help'.\n";
  // With --help and an unknown option together the refusal wins, so the arguments are all looked
  // at before any is answered.
  const std::vector<Case> cases = {
      {"-h", "-h", 0, usage, ""},
      {"--version", "--version", 0, version, ""},
      {"--version after the log", "DATA --version", 0, version, ""},
      {"--help after the log and other words", "DATA x y --help", 0, usage, ""},
      {"an unknown option first", "-x DATA", 2, "", "rawconv: unknown option '-x'\n" + try_help},
      {"an unknown option after the log", "DATA -x", 2, "", "rawconv: unknown option '-x'\n" + try_help},
      {"an unknown option beside --help", "--help --bogus", 2, "",
       "rawconv: unknown option '--bogus'\n"},
      {"a lone dash", "DATA -", 2, "", "rawconv: unknown option '-'\n"},
      {"a double dash", "-- DATA", 2, "", "rawconv: unknown option '--'\n"},
      {"an option with a value", "--version=2 DATA", 2, "",
       "rawconv: unknown option '--version=2'\n"},
  };
  // The log exists, so a run that ignored the option would convert it and leave the outputs that
  // the loop checks for.
  write_file(dir_ / "DATA.LOG", sample_log());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Run r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start);
    // An empty beginning matches any text, so silence needs a check of its own.
    if (c.out_start.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
    if (c.err_start.empty()) {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(exists("DATA.OUT"));
    EXPECT_FALSE(exists("DATA.PVT"));
  }

  write_file(dir_ / "-X", sample_log());
  const Run r = run("./-X --version=2");
  EXPECT_EQ(r.status, 2);  // refused as a whole: nothing converted
  EXPECT_FALSE(exists("-X.PVT"));
  // A second word without a dash is ignored, unlike the option above. The name has no extension,
  // so the outputs are -X.OUT and -X.PVT.
  const Run converted = run("./-X other");
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(read_file(dir_ / "-X.PVT"), kPvtLines);
}

// On a terminal (a pty from script(1)) a large conversion shows its progress on stderr and wipes
// it at the end; the other tests, with stderr in a file, show that nothing is written otherwise.
TEST_F(CliTest, ProgressOnATerminalForALargeInput) {
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "script(1) is not installed";
  // Whole copies are repeated until the log has at least 21,000,000 bytes, just above the default
  // threshold of 20,000,000 for showing progress.
  const Bytes epoch = sample_log();
  Bytes log;
  while (log.size() < 21'000'000) log.insert(log.end(), epoch.begin(), epoch.end());
  write_file(dir_ / "BIG.LOG", log);
  // script takes the command as one argument in double quotes, with the binary's path in single
  // quotes inside. Its -e option passes on the exit status, so the check below is about rawconv
  // and not only about script.
  const std::string command = "cd '" + dir_.string() +
                              "' && script -qec \"'" RAWCONV_BINARY "' BIG\" typescript >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string screen = read_file(dir_ / "typescript");  // framed by script's own lines
  const std::size_t first = screen.find("\rrawconv: 0% converted, 0 epochs");
  ASSERT_NE(first, std::string::npos) << screen.substr(0, 300);
  // The log holds whole copies of the sample, so the division is exact, and each copy has two
  // epochs.
  const std::string last =
      "\rrawconv: 100% converted, " + std::to_string(log.size() / epoch.size() * 2) + " epochs";
  const std::size_t at = screen.find(last);
  ASSERT_NE(at, std::string::npos) << screen.substr(screen.size() > 300 ? screen.size() - 300 : 0);
  const std::string shown = screen.substr(first, at - first);
  EXPECT_GT(std::count(shown.begin(), shown.end(), '\r'),
            10);  // rewritten in place, block by block
  // A newline would leave old progress lines standing on the screen.
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  // The last text begins with a CR, which takes no room on the screen. If it has 40 visible
  // characters, its size is 41 and the wipe's is 42: a CR, 40 blanks and a CR.
  std::string wipe(last.size() + 1, ' ');  // blanks over the last text, between two CRs
  wipe.front() = wipe.back() = '\r';
  // The wipe must follow the last text directly, and the next check makes sure that no progress is
  // drawn after it.
  EXPECT_EQ(screen.compare(at + last.size(), wipe.size(), wipe), 0);
  EXPECT_EQ(screen.find("rawconv", at + last.size()), std::string::npos);
}

}  // namespace
}  // namespace qx::rawconv
