// The screen layout, the menu loop, the input routines and exit.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cdu_fixture.h"

namespace qx::cdu::testing {
namespace {

// An 80-column row with texts placed at 1-based columns.
std::string screen_row(std::initializer_list<std::pair<int, std::string>> parts) {
  // Columns are 1-based and string offsets 0-based, hence col - 1. As many blanks are replaced as
  // the text is long, so the row stays 80 wide only while the text ends by column 80.
  std::string row(80, ' ');
  for (const auto& [col, text] : parts) row.replace(col - 1, text.size(), text);
  return row;
}

using CduMenu = CduFixture;

// No key is typed, so the screen is judged as it stands when the program first waits for input.
// Rows 10 to 25 must be blank because they belong to the received frames.
TEST_F(CduMenu, DrawsTheLayoutAndAsksForAChoice) {
  type("");
  answers({});
  run_script();
  const std::string blocks(25, '\xDB');
  EXPECT_EQ(row(1), screen_row({{5, blocks + " TEN CHANNEL OEM CDU " + blocks}}));
  EXPECT_EQ(row(2), screen_row({{5, " 1.  Exit Program"}, {40, " 5.  Change Receiver Setup"}}));
  EXPECT_EQ(row(3), screen_row({{5, " 2.  Initialize Position"}, {40, " 6.  Send altitude"}}));
  EXPECT_EQ(row(4), screen_row({{5, " 3.  Initialize Time"}, {40, " 7.  Restart the Receiver"}}));
  EXPECT_EQ(row(5), screen_row({{5, " 4.  Control Output Message"},
                                {40, " 8.  Toggle logging data to file"}}));
  EXPECT_EQ(row(6), screen_row({{40, " 9.  Change baud rate for port 2"}}));
  EXPECT_EQ(row(7), screen_row({{15, "ENTER CHOICE: "}}));
  EXPECT_EQ(row(8), screen_row({{10, "Last Error: "}}));
  EXPECT_EQ(row(9), screen_row({{1, std::string(79, '\xCD')}}));
  for (int r = 10; r <= 25; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(console_.cursor_row(), 7);
  // The 14 characters of the prompt, its closing blank included, start at column 15 and end at 28,
  // so typing starts at 29.
  EXPECT_EQ(console_.cursor_col(), 29);
  EXPECT_EQ(console_.attr_at(1, 5), 0x07);
  EXPECT_TRUE(port_.is_open());
  EXPECT_EQ(port_.settings().port_number, 0);
  EXPECT_EQ(port_.settings().baud, 9600);
  EXPECT_EQ(port_.settings().rx_buffer_size, 1024u);
  EXPECT_EQ(port_.settings().tx_buffer_size, 1024u);
}

// A fraction is cut off, not rounded: 37.9 acts as 37, 2.9 as 2 and +7.99 as 7. Item 10 clears the
// error line. 65543 is 65536 + 7 and 9223372036854775815 is 2^63 + 7, so a value narrowed before
// the range check would pass for item 7.
TEST_F(CduMenu, ChoicesAndInvalidEntries) {
  struct Row {
    const char* typed;
    const char* error;
    const char* prompt;
  };
  const char* kChoice = "ENTER CHOICE:";
  const Row rows[] = {
      {"37", "TEN CHANNEL OEM_CDU SOFTWARE VERSION  1.3", kChoice},
      {"37.9", "TEN CHANNEL OEM_CDU SOFTWARE VERSION  1.3", kChoice},
      {"10", "", kChoice},
      {"0", "INVALID ENTRY", kChoice},
      {"", "INVALID ENTRY", kChoice},
      {"11", "INVALID ENTRY", kChoice},
      {"-1", "INVALID ENTRY", kChoice},
      {"65543", "INVALID ENTRY", kChoice},  // never wrapped to 7
      {"9223372036854775815", "INVALID ENTRY", kChoice},
      {"2.9", "", "Enter pos in (0=L/L,Alt(m);1=L/L,Alt(f);2=ECEF;3=UTM,Alt):"},
      {"+7.99", "", "Invalidate memory (0=none; 1=RAM only ;2=RAM and NVRAM):"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // A new rig for each row keeps the recorded prompts and the program's state from leaking into
    // the next one.
    Rig rig;
    rig.answers({"37", r.typed});  // the version line first, so that a cleared line shows
    EXPECT_TRUE(rig.run_script());
    // One record is taken at the first prompt and one after each of the two answers, so index 2
    // shows the effect of r.typed.
    ASSERT_EQ(rig.errors_.size(), 3u);
    EXPECT_EQ(rig.errors_[2], r.error);
    EXPECT_EQ(rig.prompts_[2], r.prompt);
    // Items 2 and 7 have only asked their first question at this point, so nothing may have gone
    // out yet.
    EXPECT_TRUE(rig.port_.sent().empty());
  }
}

TEST_F(CduMenu, BackspaceAtTheStartDoesNothing) {
  type("\b\b");
  answers({});
  run_script();
  // Backspace on an empty entry is silent, unlike a rejected character, and must not eat into the
  // prompt text.
  EXPECT_EQ(console_.bell_count(), 0);
  EXPECT_EQ(row(7), screen_row({{15, "ENTER CHOICE: "}}));
  EXPECT_EQ(console_.cursor_col(), 29);
}

TEST_F(CduMenu, ALetterRingsTheBellAndVanishes) {
  type("4x");
  std::string line;
  int bells = 0, col = 0;
  // Actions are queued among the keys and run in their turn. This one sees the screen after "4x"
  // but before Enter, which moves on to the next question, so the values are copied out to locals
  // that outlive the run.
  console_.push_action([&] {
    line = row(7);
    bells = console_.bell_count();
    col = console_.cursor_col();
  });
  type("\r");  // the letter is not part of the number: 4 is the message request
  answers({});
  run_script();
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(line, screen_row({{15, "ENTER CHOICE: 4"}}));
  // The accepted 4 sits in column 29, and the x has not moved the cursor any further.
  EXPECT_EQ(col, 30);
  EXPECT_EQ(prompts_.back(), "Enter message type(1=81;2=82;3=83;4=84;5=85;6=86):");
}

TEST_F(CduMenu, BackspaceTakesBackTheLastCharacter) {
  type("45\b");
  std::string line;
  // Looks at the row before Enter is handled, while the edited entry is still on the screen.
  console_.push_action([&] { line = row(7); });
  type("\r");
  answers({});
  run_script();
  EXPECT_EQ(line, screen_row({{15, "ENTER CHOICE: 4"}}));
  EXPECT_EQ(console_.bell_count(), 0);
  EXPECT_EQ(prompts_.back(), "Enter message type(1=81;2=82;3=83;4=84;5=85;6=86):");
}

TEST_F(CduMenu, KeysWithoutACharacterRingTheBellAtANumberPrompt) {
  // These keys have no character code, so they are pushed as key values and not through type. Each
  // one rings once and leaves the entry empty.
  console_.push_key(key::kF1);
  console_.push_key(key::kUp);
  answers({});
  run_script();
  EXPECT_EQ(console_.bell_count(), 2);
  EXPECT_EQ(row(7), screen_row({{15, "ENTER CHOICE: "}}));
}

TEST_F(CduMenu, ANumberStopsAtSeventyNineCharacters) {
  // One character more than an entry may hold, so the last one has to be refused.
  type(std::string(80, '1'));
  int bells = 0, cursor_row = 0, cursor_col = 0;
  std::string line;
  console_.push_action([&] {
    bells = console_.bell_count();
    line = row(7);
    cursor_row = console_.cursor_row();
    cursor_col = console_.cursor_col();
  });
  type("\r");
  answers({});
  run_script();
  EXPECT_EQ(bells, 1);  // only the 80th
  // 79 characters from column 29: 52 on the prompt row, 27 on the next.
  EXPECT_EQ(line.substr(28), std::string(52, '1'));
  EXPECT_EQ(cursor_row, 8);
  EXPECT_EQ(cursor_col, 28);
  // The 79 accepted digits form a number far beyond the last menu item, and it must be rejected
  // like any other wrong choice, not wrapped into a valid one.
  EXPECT_EQ(errors_.back(), "INVALID ENTRY");
}

TEST_F(CduMenu, BackspaceAcrossAWrappedEntry) {
  // Columns 29 to 80 hold exactly 52 characters, so the next typing position is already on row 8.
  // The backspace has to step back over the row end and blank column 80 of row 7.
  type(std::string(52, '1') + "\b");
  answers({});
  run_script();
  EXPECT_EQ(row(7).substr(28), std::string(51, '1') + " ");
  EXPECT_EQ(console_.cursor_row(), 7);
  EXPECT_EQ(console_.cursor_col(), 80);
}

TEST_F(CduMenu, ExitClosesThePortAndKeepsTheScreen) {
  type("1\r");
  // The result is false when the program ends by itself, and true when it is still running as the
  // keys give out, as in ChoicesAndInvalidEntries.
  EXPECT_FALSE(run_script());
  EXPECT_FALSE(port_.is_open());
  // The cursor goes to the start of the last row, and the menu with the typed 1 stays readable
  // above it.
  EXPECT_EQ(console_.cursor_row(), 25);
  EXPECT_EQ(console_.cursor_col(), 1);
  EXPECT_EQ(row(7), screen_row({{15, "ENTER CHOICE: 1"}}));
  EXPECT_EQ(port_.close_count(), 1);
}

TEST_F(CduMenu, WaitsForInputInsteadOfSpinning) {
  // With an empty script the console lets the program wait a few times, then ends the run.
  console_.set_idle_wait_limit(3);
  run_script();
  // The wait includes the port's descriptor, so that received bytes can end it as well as keys.
  EXPECT_EQ(console_.last_wait_fd(), port_.poll_fd());
  EXPECT_EQ(console_.last_wait_timeout(), Input::kIdleWaitMs);
  // Three waits are allowed, and the fourth ends the run.
  EXPECT_EQ(console_.wait_count(), 4);
}

TEST_F(CduMenu, ALineThatFailsIsNotWaitedOn) {
  console_.set_idle_wait_limit(0);
  port_.fail_next_read(EIO);
  run_script();
  // A descriptor in error can report ready at once, which would turn the wait into a busy loop. It
  // is left out as -1, while the timeout still paces the loop.
  EXPECT_EQ(console_.last_wait_fd(), -1);
  EXPECT_EQ(console_.last_wait_timeout(), Input::kIdleWaitMs);
}

TEST_F(CduMenu, APortThatFailedToOpenIsReopenedAtTheNextKey) {
  port_.fail_next_open(ENOENT);  // no receiver at start-up
  type("7\r0\r");                // restart, invalidating nothing
  EXPECT_NO_THROW(run_script());
  // The failed open at start-up counts too, so 2 means one failure and one successful reopen.
  EXPECT_EQ(port_.open_count(), 2);
  EXPECT_TRUE(port_.is_open());
  EXPECT_EQ(port_.settings().port_number, 0);
  EXPECT_EQ(port_.settings().baud, 9600);
  EXPECT_EQ(port_.settings().rx_buffer_size, 1024u);
  // The length 00 04 counts the bytes after it, 06 00 02 0A. The checksum 02 is the exclusive or
  // of the bytes before it: 04 ^ 06 = 02.
  EXPECT_EQ(sent(), "24 24 00 04 06 00 02 0A");  // it went out on the reopened line
}

TEST_F(CduMenu, ALostLineIsReopenedAndFramesShowAgain) {
  const std::vector<std::uint8_t> before = {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A};
  const std::vector<std::uint8_t> after = {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x01, 0x80, 0x0A};
  console_.push_action([&] { port_.feed(before); });
  type("0");
  // The receiver goes away; the first reopen finds nothing at the path, the next one does.
  console_.push_action([this] {
    // The read error and the failing open are armed together, so the reopen tried at the next key
    // fails and the port is seen closed. The key after that opens it again.
    port_.lose_line(EIO);
    port_.fail_next_open(ENOENT);
  });
  type("0");
  console_.push_action([this] { EXPECT_FALSE(port_.is_open()); });
  type("\r");
  console_.push_action([&] {
    EXPECT_TRUE(port_.is_open());
    port_.feed(after);
  });
  type("0\r");
  run_script();
  // The open at start-up, the reopen that failed and the one that worked.
  EXPECT_EQ(port_.open_count(), 3);
  EXPECT_EQ(trim_right(row(10)), "24 24 00 06 02 00 85 00 81 0a");
  EXPECT_EQ(trim_right(row(11)), "24 24 00 06 02 00 85 01 80 0a");
}

TEST_F(CduMenu, ACommandWhileTheLineIsDownEndsWithTheSendFailure) {
  console_.push_action([this] { port_.lose_line(EIO); });
  // Every reopen between the keys finds nothing at the path.
  for (const char c : std::string("7\r0\r")) {
    // fail_next_open covers a single open, so it is armed again before each key.
    console_.push_action([this] { port_.fail_next_open(ENOENT); });
    type(std::string(1, c));
  }
  // run gives the kind of ending, where run_script gives only true or false.
  const RunResult result = run(cdu_);
  EXPECT_EQ(result.ending, Ending::kSendFailed);
  EXPECT_EQ(sent(), "");
  EXPECT_GE(port_.open_count(), 4);
}

TEST_F(CduMenu, SignalEndsTheRunAndClosesTheLog) {
  const std::string log = path("sig.log");
  type("8\r" + log + "\r");
  console_.push_action([this] {
    port_.feed({0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A});
  });
  type("0");  // the frame is shown after this key
  console_.push_signal(15);
  const RunResult result = run(cdu_);
  EXPECT_EQ(result.ending, Ending::kSignal);
  EXPECT_EQ(result.signal, 15);
  // Logging must be off and the whole line in the file even though the operator never ended the
  // log.
  EXPECT_FALSE(cdu_.logging());
  EXPECT_EQ(read_file(log), "24 24 00 06 02 00 85 00 81 0a \r\n");
}

TEST_F(CduMenu, AFailedSendEndsTheRunAndClosesTheLog) {
  const std::string log = path("send.log");
  type("8\r" + log + "\r");
  console_.push_action([this] {
    port_.feed({0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x01, 0x80, 0x0A});
  });
  type("7\r");
  // Armed after item 7 is chosen and before its question is answered, so that it meets the write
  // of the restart command. The frame above came earlier and must already be in the log.
  console_.push_action([this] { port_.limit_next_write(3, EIO); });
  type("1\r");
  const RunResult result = run(cdu_);
  EXPECT_EQ(result.ending, Ending::kSendFailed);
  EXPECT_FALSE(cdu_.logging());
  EXPECT_EQ(read_file(log), "24 24 00 06 02 00 85 01 80 0a \r\n");
}

TEST_F(CduMenu, RunEndsNormallyWithItemOne) {
  // Item 10 returns to the menu, so the loop has to go round once more before item 1 ends it.
  type("10\r1\r");
  EXPECT_EQ(run(cdu_).ending, Ending::kExit);
}

}  // namespace
}  // namespace qx::cdu::testing
