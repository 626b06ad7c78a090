// The command dialogs: typed answers -> bytes sent, questions in order, refusals and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdu_fixture.h"
#include "frame.h"

namespace qx::cdu::testing {
namespace {

// The frame is compared as a whole, in the form to_hex gives: two uppercase digits per byte with
// single blanks between them.
struct FrameRow {
  const char* legend;
  std::vector<std::string> answers;  // the menu choice first
  const char* frame;
};

// In these frames the two bytes after 24 24 hold the count of bytes that follow them, the checksum
// and the final 0A included. The byte before 0A is the exclusive-or of everything from the count
// up to it: for port 2 at 9600, 00 ^ 04 ^ 07 ^ 01 = 02. Time is asked hour first but sent year
// first, and UTM northing is sent before easting although easting is asked first.
TEST(CduDialogs, SendTheWorkedFrames) {
  const FrameRow rows[] = {
      {"port 2 at 9600", {"9", "1"}, "24 24 00 04 07 01 02 0A"},
      {"restart with RAM and NVRAM", {"7", "2"}, "24 24 00 04 06 02 00 0A"},
      {"message 85 sub-type 0", {"4", "5", "0"}, "24 24 00 06 02 00 85 00 81 0A"},
      {"message 85 sub-type 1", {"4", "5", "1"}, "24 24 00 06 02 00 85 01 80 0A"},
      {"altitude -101 feet", {"6", "2", "-101"}, "24 24 00 06 05 01 FF 9B 66 0A"},
      {"time 1993-07-04 12:30:15",
       {"3", "12", "30", "15", "7", "4", "1993"},
       "24 24 00 0C 04 00 07 C9 07 04 0C 1E 0F 00 D8 0A"},
      {"position lat/lon, rounded",
       {"2", "0", "10.00000006", "-180", "100.5"},
       "24 24 00 10 03 00 05 F5 E1 01 94 B6 2E 00 00 00 00 65 6A 0A"},
      {"position UTM south",
       {"2", "3", "31", "1", "500000", "4500000", "-5"},
       "24 24 00 10 03 03 00 44 AA 20 00 07 A1 20 FF FB 1F FF BC 0A"},
      {"setup",
       {"5", "0", "1", "1", "5", "0", "12", "10", "0", "0", "-4",
        "0", "0", "0", "3", "0", "0", "0",  "1",  "0", "0"},
       "24 24 00 14 01 00 01 01 05 00 04 B0 0A 00 00 FC 00 00 00 03 00 04 55 0A"},
  };
  for (const FrameRow& row : rows) {
    SCOPED_TRACE(row.legend);
    // A new Rig for each row starts with nothing sent, no UTC offset answered and an empty key
    // script.
    Rig rig;
    // Typing only queues keys; the program reads them when run_script plays the script.
    for (const std::string& a : row.answers) rig.type(a + "\r");
    rig.run_script();
    EXPECT_EQ(rig.sent(), row.frame);
    EXPECT_EQ(rig.prompt_text(), "ENTER CHOICE:");  // back at the menu
  }
}

// Answers that must be taken, and the bytes they give at an offset of the frame sent.
struct FieldRow {
  // Names the row in a failure through SCOPED_TRACE.
  const char* legend;
  std::vector<std::string> answers;
  // Counted from 0 at the first 24, so 4 is the message number, 5 the first byte after it and 6
  // the next.
  std::size_t offset;
  const char* bytes;
};

// Latitude and longitude travel as signed 32-bit counts of 1e-7 degree, high byte first: 90
// degrees is 900000000, or 35 A4 E9 00. Values that are rounded go away from zero at a half, so
// -100.5 feet becomes -101, while UTM metres are truncated, so 12.9 becomes 12.
TEST(CduDialogs, EncodeTheAnswers) {
  // The menu choice, the storage answer and the four output rates; the next answer is the PDOP
  // cutoff.
  const std::vector<std::string> setup_to_pdop = {"5", "1", "0", "0", "0", "0"};
  // Takes the 15 answers from the PDOP cutoff to the heading filter, which makes 21 with the six
  // before them. With fewer, the script would end inside the dialog and no frame would be sent.
  auto setup = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = setup_to_pdop;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  // Ten zeros answer the questions from the PDOP cutoff to the navigation mode, leaving the five
  // yes/no questions. Their answers share the byte at offset 21, the first question in bit 0 and
  // the last in bit 4: local time alone is 02, the heading filter alone 10, and all five together
  // 1F.
  auto setup_flags = [&](std::vector<std::string> flags) {
    std::vector<std::string> all = setup({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    all.insert(all.end(), flags.begin(), flags.end());
    return all;
  };
  const FieldRow rows[] = {
      {"latitude 90, longitude 180", {"2", "0", "90", "180", "0"}, 6, "35 A4 E9 00 6B 49 D2 00"},
      {"latitude -90, longitude -180",
       {"2", "0", "-90", "-180", "0"},
       6,
       "CA 5B 17 00 94 B6 2E 00"},
      {"a half unit rounds away from zero", {"2", "0", "-0.00000005", "0", "0"}, 6, "FF FF FF FF"},
      {"altitude 21474836 m", {"2", "0", "0", "0", "21474836"}, 14, "01 47 AE 14"},
      {"altitude 21474836 ft, format 1", {"2", "1", "0", "0", "21474836"}, 5, "01"},
      {"altitude -100.5 ft rounds to -101", {"2", "1", "0", "0", "-100.5"}, 14, "FF FF FF 9B"},
      {"altitude 0.49 rounds to 0", {"2", "0", "0", "0", "0.49"}, 14, "00 00 00 00"},
      {"ECEF rounded",
       {"2", "2", "-0.5", "100.5", "2147483647"},
       5,
       "02 FF FF FF FF 00 00 00 65 7F FF FF FF"},
      {"ECEF lowest", {"2", "2", "-2147483648", "0", "0"}, 6, "80 00 00 00"},
      {"UTM zone 60.5 is 60, north",
       {"2", "3", "60.5", "0", "999999", "9999999", "-32768"},
       6,
       "00 98 96 7F 00 0F 42 3F 80 00 3C 00"},
      {"UTM zone 0, truncated metres",
       {"2", "3", "0", "0", "12.9", "7.9", "32767"},
       6,
       "00 00 00 07 00 00 00 0C 7F FF 00 00"},
      {"altitude dialog metres -32768", {"6", "1", "-32768"}, 5, "00 80 00"},
      {"altitude dialog 100.5 m", {"6", "1", "100.5"}, 5, "00 00 65"},
      {"restart 0.7 is 0", {"7", "0.7"}, 5, "00"},
      {"port 2 at 19200", {"9", "2"}, 5, "02"},
      {"message 81 sub-type 116", {"4", "1", "116"}, 6, "81 74"},
      {"message 81 sub-type 4", {"4", "1", "4"}, 6, "81 04"},
      {"message 86 sub-type 2", {"4", "6", "2.5"}, 6, "86 02"},
      {"year 1980 is accepted", {"3", "0", "0", "0", "1", "1", "1980"}, 6, "07 BC 01 01 00 00 00"},
      {"day 31 of February is not checked",
       {"3", "23", "59", "59", "2", "31", "2000"},
       6,
       "07 D0 02 1F 17 3B 3B"},
      {"an hour with letters after it", {"3", "9am", "0", "0", "1", "1", "1990"}, 10, "09"},
      {"PDOP 255 is 25500",
       setup({"255", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}), 10,
       "63 9C"},
      {"store RAM only",
       setup({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}), 5, "01"},
      {"mask 89, signal 255, averaging 255, offset -96",
       setup({"0", "89", "255", "255", "-96", "3", "7", "1", "4", "2", "0", "0", "0", "0", "0"}),
       12, "59 FF FF A0 03 07 01 04 02 00"},
      {"offset 96",
       setup({"0", "0", "0", "0", "96", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}), 15,
       "60"},
      {"every flag", setup_flags({"1", "1", "1", "1", "1"}), 21, "1F"},
      {"heading filter alone", setup_flags({"0", "0", "0", "0", "1"}), 21, "10"},
      {"local time alone", setup_flags({"0", "1", "0", "0", "0"}), 21, "02"},
  };
  for (const FieldRow& row : rows) {
    SCOPED_TRACE(row.legend);
    Rig rig;
    for (const std::string& a : row.answers) rig.type(a + "\r");
    rig.run_script();
    const auto& sent = rig.port_.sent();
    // Each byte takes three characters except the last, which has no blank after it: "07 BC" is 5
    // long and (5 + 1) / 3 = 2 bytes.
    const std::size_t count = (std::string(row.bytes).size() + 1) / 3;
    // Has to be an ASSERT: the iterators below would run past the end of a shorter frame, and with
    // nothing sent size() - 2 would wrap around. It ends the test at that row, so later rows are
    // not tried.
    ASSERT_GE(sent.size(), row.offset + count);
    EXPECT_EQ(to_hex({sent.begin() + static_cast<std::ptrdiff_t>(row.offset),
                      sent.begin() + static_cast<std::ptrdiff_t>(row.offset + count)}),
              row.bytes);
    // The rows compare just a few bytes, so the checksum and the final 0A are checked here for
    // each frame.
    EXPECT_EQ(frame_checksum(sent), sent[sent.size() - 2]);
    EXPECT_EQ(sent.back(), 0x0A);
  }
}

struct QuestionsRow {
  const char* legend;
  std::vector<std::string> answers;
  // One entry more than the answers: the first is the menu prompt, and the last is what stands
  // there after the final answer.
  std::vector<std::string> prompts;  // shown before each answer (trailing blank trimmed)
};

TEST(CduDialogs, AskTheirQuestionsInOrder) {
  // The menu choice and the 20 setup questions. Zero is accepted by each of them, so the dialog
  // runs straight through to its frame.
  std::vector<std::string> setup_answers(21, "0");
  setup_answers[0] = "5";
  const QuestionsRow rows[] = {
      {"position format 1",
       {"2", "1", "0", "0", "0"},
       {"ENTER CHOICE:", "Enter pos in (0=L/L,Alt(m);1=L/L,Alt(f);2=ECEF;3=UTM,Alt):",
        "Enter latitude (deg.fractions):", "Enter longitude (deg.fractions):",
        "Enter altitude (feet):", "ENTER CHOICE:"}},
      {"position ECEF",
       {"2", "2", "0", "0", "0"},
       {"ENTER CHOICE:", "Enter pos in (0=L/L,Alt(m);1=L/L,Alt(f);2=ECEF;3=UTM,Alt):",
        "Enter ECEF X coordinate (meters):", "Enter ECEF Y coordinate (meters):",
        "Enter ECEF Z coordinate (meters):", "ENTER CHOICE:"}},
      {"position UTM",
       {"2", "3", "0", "0", "0", "0", "0"},
       {"ENTER CHOICE:", "Enter pos in (0=L/L,Alt(m);1=L/L,Alt(f);2=ECEF;3=UTM,Alt):",
        "Enter zone number:", "Enter 0 for northern, 1 for southern hemisphere:",
        "Enter easting in meters:", "Enter northing in meters:", "Enter altitude (meters):",
        "ENTER CHOICE:"}},
      {"time",
       {"3", "1", "2", "3", "4", "5", "1999"},
       {"ENTER CHOICE:", "Enter hour or <CR> to use current time:", "Enter minute:",
        "Enter second:", "Enter month (1-12):", "Enter day:", "Enter year:", "ENTER CHOICE:"}},
      {"message request",
       {"4", "2", "0"},
       {"ENTER CHOICE:", "Enter message type(1=81;2=82;3=83;4=84;5=85;6=86):",
        "Enter the sub-type (in decimal number):", "ENTER CHOICE:"}},
      {"altitude in metres",
       {"6", "1", "0"},
       {"ENTER CHOICE:", "Enter Altitude in (1. Meters; 2. Feet):", "Enter altitude (meters):",
        "ENTER CHOICE:"}},
      {"port 2",
       {"9", "0"},
       {"ENTER CHOICE:", "Select port 2 baud rate (0 = 4800; 1 = 9600; 2 = 19200) :",
        "ENTER CHOICE:"}},
      {"setup",
       setup_answers,
       {"ENTER CHOICE:",
        "Make the setup stored in NVRAM (0 = YES; 1 = NO)?",
        "Enter type 81 message output rate (every ? seconds):",
        "Enter type 82 message output rate (every ? seconds):",
        "Enter type 83 message output rate (every ? seconds):",
        "Enter type 84 message output rate (every ? seconds):",
        "Enter 2D/3D PDOP cutoff number:",
        "Enter mask angle in degrees:",
        "Enter minimum signal level (0-255):",
        "Enter Velocity Averaging time in seconds (0 for off):",
        "Enter local time offset in 0.25 hours:",
        "Enter pos format(0=L/L,A(m);1=L/L,A(f);2=ECEF;3=UTM,Alt):",
        "Enter map datum (0-7):",
        "Enter velocity format(0 = SPD/HDG; 1 = NED):",
        "Enter (0=Km/Hr; 1=MPH; 2=Knots; 3=Meters/Sec; 4=Ft/Sec):",
        "Enter (0= Auto 2D/3D; 1= 2D; 2= 3D) navigation mode:",
        "Enter heading type (0 = TRUE; 1 = MAGNETIC):",
        "Enter (0 = UTC; 1 = Local time):",
        "Allow Dead-Reckoning  (0 = NO; 1 = YES):",
        "Force 2D fixes to use user entered height(0 = NO; 1 = YES):",
        "Filter the heading  (0 = NO; 1 = YES):",
        "ENTER CHOICE:"}},
  };
  for (const QuestionsRow& row : rows) {
    SCOPED_TRACE(row.legend);
    Rig rig;
    for (const std::string& a : row.answers) {
      // The note is queued ahead of the answer, so it runs when the program comes to read that
      // answer and records the question then on the screen.
      rig.note();
      rig.type(a + "\r");
    }
    rig.note();
    rig.run_script();
    EXPECT_EQ(rig.prompts_, row.prompts);
    // A frame went out, so the dialog was finished and not abandoned on the way back to the menu.
    EXPECT_FALSE(rig.port_.sent().empty());
  }
}

// Reaching a question with `before`, a wrong answer gives the message and the same question.
struct RefusalRow {
  // Menu choice first, then accepted answers up to the question under test. It must not be empty,
  // because the trace text uses front().
  std::vector<std::string> before;
  const char* wrong;
  const char* message;
};

// Several values lie just beyond a limit, and others would fit if they were cut to fewer bits:
// 65546 is 65536 + 10, 67516 is 65536 + 1980, and 4294967306 is 2^32 + 10. "noon" is refused as an
// hour because it has no leading digit, whereas an empty hour asks for the current time.
// 2147483647.5 shows that ECEF values are held against the limit before they are rounded.
TEST(CduDialogs, RefuseAnswersOutOfRange) {
  // The menu choice and 19 answers, just enough to stand at the last of the 20 questions.
  const std::vector<std::string> setup = {"5", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
  // Questions count from 0, and the result is the menu choice followed by that many accepted
  // answers. setup_at(0) is just "5" and stands at the storage question; setup_at(6) adds the
  // storage answer, four rates and the PDOP cutoff, and stands at the mask angle.
  auto setup_at = [&](std::size_t question) {
    return std::vector<std::string>(setup.begin(),
                                    setup.begin() + 1 + static_cast<std::ptrdiff_t>(question));
  };
  const RefusalRow rows[] = {
      {{"2"}, "4", "INVALID SELECTION SPECIFIED"},
      {{"2"}, "-1", "INVALID SELECTION SPECIFIED"},
      {{"2", "0"}, "90.0000001", "INVALID LATITUDE ENTERED"},
      {{"2", "0"}, "-90.0000001", "INVALID LATITUDE ENTERED"},
      {{"2", "0", "0"}, "180.0000001", "INVALID LONGITUDE ENTERED"},
      {{"2", "0", "0", "0"}, "21474837", "INVALID ALTITUDE ENTERED"},
      {{"2", "1", "0", "0"}, "-100001", "INVALID ALTITUDE ENTERED"},
      {{"2", "2"}, "2147483648", "INVALID VALUE ENTERED"},
      {{"2", "2", "0"}, "-2147483649", "INVALID VALUE ENTERED"},
      {{"2", "2", "0", "0"}, "2147483647.5", "INVALID VALUE ENTERED"},
      {{"2", "3"}, "61", "INVALID ZONE NUMBER ENTERED"},
      {{"2", "3", "0"}, "2", "INVALID ENTRY"},
      {{"2", "3", "0", "0"}, "4294967306", "INVALID EASTING ENTERED"},
      {{"2", "3", "0", "0"}, "1000000", "INVALID EASTING ENTERED"},
      {{"2", "3", "0", "0", "0"}, "10000000", "INVALID NORTHING ENTERED"},
      {{"2", "3", "0", "0", "0"}, "-1", "INVALID NORTHING ENTERED"},
      {{"2", "3", "0", "0", "0", "0"}, "-32769", "INVALID ALTITUDE ENTERED"},
      {{"2", "3", "0", "0", "0", "0"}, "32767.5", "INVALID ALTITUDE ENTERED"},
      {{"3"}, "24", "HOUR MUST BE FROM 0 TO 23"},
      {{"3"}, "noon", "HOUR MUST BE FROM 0 TO 23"},
      {{"3"}, "9999999999999999999", "HOUR MUST BE FROM 0 TO 23"},
      {{"3", "0"}, "60", "MINUTE MUST BE FROM 0 TO 59"},
      {{"3", "0", "0"}, "-1", "SECOND MUST BE FROM 0 TO 59"},
      {{"3", "0", "0", "0"}, "13", "MONTH MUST BE FROM 1 TO 12"},
      {{"3", "0", "0", "0"}, "", "MONTH MUST BE FROM 1 TO 12"},
      {{"3", "0", "0", "0", "1"}, "32", "DAY MUST BE FROM 1 TO 31"},
      {{"3", "0", "0", "0", "1", "1"}, "1979", "YEAR MUST BE BIGGER THAN 1980"},
      {{"3", "0", "0", "0", "1", "1"}, "67516", "YEAR MUST BE BIGGER THAN 1980"},
      {{"4"}, "7", "INVALID SELECTION SPECIFIED"},
      {{"4", "1"}, "5", "INVALID ENTRY"},
      {{"4", "1"}, "15", "INVALID ENTRY"},
      {{"4", "1"}, "128", "INVALID ENTRY"},
      {{"4", "1"}, "-1", "INVALID ENTRY"},
      {{"4", "1"}, "256", "INVALID ENTRY"},
      {{"4", "5"}, "3", "INVALID ENTRY"},
      {{"4", "2"}, "256", "INVALID ENTRY"},
      {setup_at(0), "2", "INVALID CHOICE ENTERED"},
      {setup_at(1), "256", "INVALID RATE SETTING REQUESTED"},
      {setup_at(4), "-1", "INVALID RATE SETTING REQUESTED"},
      {setup_at(5), "256", "INVALID PDOP cutoff REQUESTED"},
      {setup_at(6), "90", "INVALID MASK ANGLE REQUESTED"},
      {setup_at(6), "65546", "INVALID MASK ANGLE REQUESTED"},
      {setup_at(7), "256", "INVALID signal level REQUESTED"},
      {setup_at(8), "256", "INVALID Velocity Averaging time REQUESTED"},
      {setup_at(9), "97", "INVALID TIME OFFSET REQUESTED"},
      {setup_at(9), "-97", "INVALID TIME OFFSET REQUESTED"},
      {setup_at(10), "4", "INVALID POSITION FORMAT REQUESTED"},
      {setup_at(11), "8", "INVALID MAP DATUM REQUESTED"},
      {setup_at(12), "2", "INVALID VELOCITY FORMAT REQUESTED"},
      {setup_at(13), "5", "INVALID VELOCITY UNITS SPECIFIED"},
      {setup_at(14), "3", "INVALID MODE REQUESTED"},
      {setup_at(15), "2", "INVALID HEADING TYPE REQUESTED"},
      {setup_at(16), "2", "INVALID SELECTION"},
      {setup_at(17), "2", "INVALID CHOICE ENTERED"},
      {setup_at(18), "2", "INVALID CHOICE ENTERED"},
      {setup_at(19), "2", "INVALID CHOICE ENTERED"},
      {{"6"}, "3", "INVALID SELECTION SPECIFIED"},
      {{"6", "2"}, "32768", "INVALID ALTITUDE ENTERED"},
      {{"6", "1"}, "-32769", "INVALID ALTITUDE ENTERED"},
      {{"7"}, "3", "INVALID SELECTION SPECIFIED"},
      {{"9"}, "3", "INVALID ENTRY"},
  };
  for (const RefusalRow& row : rows) {
    SCOPED_TRACE(row.before.front() + " ... " + row.wrong);
    Rig rig;
    for (const std::string& a : row.before) rig.type(a + "\r");
    // The first note records the question before the wrong answer, and the second records what the
    // screen shows after it.
    rig.note();
    rig.type(std::string(row.wrong) + "\r");
    rig.note();
    rig.run_script();
    // The indexes below need both notes. If the answers in before did not lead to a waiting
    // question, the count or the comparison of the two prompts would show it.
    ASSERT_EQ(rig.prompts_.size(), 2u);
    EXPECT_EQ(rig.errors_[1], row.message);
    EXPECT_EQ(rig.prompts_[1], rig.prompts_[0]);  // the same question again
    // A refused answer must not let a partly filled frame reach the port.
    EXPECT_TRUE(rig.port_.sent().empty());
  }
}

// Item 7 is chosen, 3 and 5 are refused, and 1 is accepted. The message therefore has to survive
// until an accepted answer, not just until the next key.
TEST(CduDialogs, AGoodAnswerClearsTheErrorLine) {
  Rig rig;
  rig.answers({"7", "3", "5", "1"});
  rig.run_script();
  // Five notes for four answers: before "7", "3", "5" and "1", and after "1". The message of the
  // refused 3 is first seen in the third.
  const std::vector<std::string> errors = {"", "", "INVALID SELECTION SPECIFIED",
                                           "INVALID SELECTION SPECIFIED", ""};
  EXPECT_EQ(rig.errors_, errors);
  EXPECT_EQ(rig.sent(), "24 24 00 04 06 01 03 0A");
}

struct ClockRow {
  const char* legend;
  LocalTime local;
  // As typed, in hours and with its sign; it is the amount added to local time to get UTC.
  const char* offset;
  const char* time_bytes;  // year, month, day, hour, minute, second
};

// An empty hour takes the clock instead of the remaining time questions, leaving just the offset
// to ask. With -3, 01:30:05 on 1 March 1995 becomes hour -2, which is 22:30:05 on 28 February: 02
// 1C 16 1E 05.
TEST(CduDialogs, CurrentTimeWithTheUtcOffset) {
  const ClockRow rows[] = {
      {"new year", {1993, 12, 31, 22, 10, 0}, "5", "07 CA 01 01 03 0A 00"},
      {"end of February", {1995, 2, 28, 23, 0, 0}, "2", "07 CB 03 01 01 00 00"},
      {"a negative hour borrows a day", {1995, 3, 1, 1, 30, 5}, "-3", "07 CB 02 1C 16 1E 05"},
      {"back over new year", {1994, 1, 1, 0, 0, 59}, "-1", "07 C9 0C 1F 17 00 3B"},
      {"offset 24.9 is 24", {1994, 6, 30, 0, 0, 0}, "24.9", "07 CA 07 01 00 00 00"},
  };
  for (const ClockRow& row : rows) {
    SCOPED_TRACE(row.legend);
    Rig rig;
    // The clock is set before the script runs, since the dialog reads it while the keys are
    // played.
    rig.clock_.set(row.local);
    rig.answers({"3", "", row.offset});
    rig.run_script();
    // Three answers give four notes, and the third note is the one taken at the offset question.
    ASSERT_EQ(rig.prompts_.size(), 4u);
    EXPECT_EQ(rig.prompts_[2], "Enter hours of UTC offset (UTC - local):");
    // The time frame has 4 leading bytes and 12 counted ones. The size has to hold before bytes 6
    // to 12, year to second, are copied out.
    ASSERT_EQ(rig.port_.sent().size(), 16u);
    const std::vector<std::uint8_t> time(rig.port_.sent().begin() + 6,
                                         rig.port_.sent().begin() + 13);
    EXPECT_EQ(to_hex(time), row.time_bytes);
  }
}

// The offset is kept in the program object between two runs of the dialog, so both runs must use
// the same Rig. 25 and -25 lie one past the accepted ends, and each is followed by the same
// question again.
TEST(CduDialogs, TheOffsetIsAskedOnceAndRefusedOutOfRange) {
  Rig rig;
  rig.clock_.set({1993, 12, 31, 22, 10, 0});
  rig.answers({"3", "", "25", "-25", "5"});
  // This second batch goes into the same script, so it is typed after the first frame has been
  // sent.
  rig.answers({"3", ""});
  rig.run_script();
  // Six notes come from the first batch and three from the second. Entries 3 and 4 follow the
  // refused 25 and -25, and entry 5 follows the accepted 5.
  const std::vector<std::string> errors = {
      "", "", "", "INVALID TIME OFFSET", "INVALID TIME OFFSET", "", "", "", ""};
  EXPECT_EQ(rig.errors_, errors);
  EXPECT_EQ(rig.cdu_.utc_offset(), 5);
  // Both runs carry 1994-01-01 03:10; the second asked no offset.
  EXPECT_EQ(rig.prompts_[7], "Enter hour or <CR> to use current time:");
  EXPECT_EQ(rig.prompts_[8], "ENTER CHOICE:");
  // 22:10 on 31 December plus 5 hours is 03:10 on 1 January 1994: 07 CA is 1994, 03 the hour and
  // 0A the minute.
  const std::string frame = "24 24 00 0C 04 00 07 CA 01 01 03 0A 00 00 CC 0A";
  EXPECT_EQ(rig.sent(), frame + " " + frame);
}

TEST(CduDialogs, TheClockIsReadAfterTheOffsetIsAnswered) {
  Rig rig;
  rig.clock_.set({1993, 12, 31, 22, 10, 0});
  // Chooses item 3 and leaves the hour empty, which brings up the offset question before the clock
  // moves.
  rig.type("3\r\r");
  // The operator takes a while over the offset: the time sent is the one after the answer.
  rig.console_.push_action([&rig] { rig.clock_.set({1993, 12, 31, 22, 59, 59}); });
  rig.type("5\r");
  rig.run_script();
  // 3B 3B is 59 minutes and 59 seconds. A clock read before the offset was answered would have put
  // 0A 00 there.
  EXPECT_EQ(rig.sent(), "24 24 00 0C 04 00 07 CA 01 01 03 3B 3B 00 C6 0A");
}

// 24 is the largest offset taken, since 25 is refused. It still has to count as answered, so that
// the second run goes from the empty hour straight to sending.
TEST(CduDialogs, AnOffsetOf24AnsweredOnceIsNotAskedAgain) {
  Rig rig;
  rig.clock_.set({1994, 6, 30, 0, 0, 0});
  rig.answers({"3", "", "24"});
  rig.answers({"3", ""});
  rig.run_script();
  EXPECT_EQ(rig.cdu_.utc_offset(), 24);
  // The menu prompt appears twice in a row because the first batch ends with a note and the second
  // begins with one, both taken at the menu.
  const std::vector<std::string> prompts = {
      "ENTER CHOICE:", "Enter hour or <CR> to use current time:", "Enter hours of UTC offset (UTC - local):",
      "ENTER CHOICE:", "ENTER CHOICE:", "Enter hour or <CR> to use current time:", "ENTER CHOICE:"};
  EXPECT_EQ(rig.prompts_, prompts);
  // Both carry 1 July 00:00:00 (24 hours on from local midnight).
  const std::string frame = "24 24 00 0C 04 00 07 CA 07 01 00 00 00 00 C3 0A";
  EXPECT_EQ(rig.sent(), frame + " " + frame);
}

// A function key arrives as character 0. read_text ends on anything below 0x20 other than
// backspace, so F1 acts as Enter does; read_number would sound the bell for the same key and go on
// waiting.
TEST(CduDialogs, KeysWithoutACharacterEndAWord) {
  Rig rig;
  rig.clock_.set({1993, 12, 31, 22, 10, 0});
  rig.type("3\r");
  rig.console_.push_key(key::kF1);  // ends the hour entry with nothing typed: current time
  // The note that answers() takes before "5" is the first of this test, so prompts_[0] is the
  // question that followed F1.
  rig.answers({"5"});
  rig.run_script();
  EXPECT_EQ(rig.prompts_[0], "Enter hours of UTC offset (UTC - local):");
  // A bell would mean that the key had been refused as a wrong character instead of ending the
  // entry.
  EXPECT_EQ(rig.console_.bell_count(), 0);
}

// read_text stops as soon as the wanted number of characters is stored. The 19 zeros and the 7
// make 20 and are taken as hour 7.
TEST(CduDialogs, AWordEndsAtItsCount) {
  Rig rig;
  // Twenty digits fill the hour entry: the minute prompt comes without Enter.
  rig.type("3\r" + std::string(19, '0') + "7");
  // With no answers this queues a single note. An Enter here would already count as an empty
  // answer to the minute question.
  rig.answers({});
  rig.run_script();
  // Had the hour entry still been waiting for Enter, the note would have found the hour question.
  EXPECT_EQ(rig.prompts_.back(), "Enter minute:");
}

}  // namespace
}  // namespace qx::cdu::testing
