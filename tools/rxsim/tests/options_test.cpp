/*
 * Checks how rxsim's command line becomes options, or an exit code with a message. Nearly all
 * cases go through parse_options, which writes to two streams given by the caller, so the tests
 * read its text without running the program. A result without options means the program should end
 * with exit_code: 0 after help or version, 2 after an error. The rate list has its own parser and
 * is also tested directly, where the many malformed forms are cheap to list.
 */
#include "options.h"

#include <sstream>

#include <gtest/gtest.h>

#include "program_info.h"
#include "test_support.h"

namespace qx::rxsim {
namespace {

// The ordinary output is dropped; tests that need it call parse_options themselves. The error text
// is copied out only when the caller asks for it.
ParseResult parse(std::vector<std::string> args, std::string* err_text = nullptr) {
  std::ostringstream out, err;
  ParseResult r = parse_options(args, out, err);
  if (err_text) *err_text = err.str();
  return r;
}

TEST(RxsimOptions, DefaultsAndValues) {
  ParseResult r = parse({});
  ASSERT_TRUE(r.options);
  EXPECT_DOUBLE_EQ(r.options->latitude_deg, 37.752);
  EXPECT_DOUBLE_EQ(r.options->longitude_deg, -122.5);
  EXPECT_DOUBLE_EQ(r.options->altitude_m, 10.0);
  EXPECT_EQ(r.options->baud, 9600);
  EXPECT_FALSE(r.options->start_utc_ms);
  EXPECT_EQ(r.options->rates, (std::array<std::uint8_t, 4>{1, 1, 1, 5}));

  // Mixes a value in its own argument with the `--lon=` form, and passes -33.9 separately to show
  // that a leading minus is not taken for another option.
  r = parse({"--lat", "-33.9", "--lon=151.2", "--time", "2026-03-01T12:00:00Z", "--baud", "4800",
             "--link", "/tmp/x", "--corrupt", "0.01", "--seed", "42", "--speed", "20",
             "--heading", "270", "--hangup-after", "5", "--pace", "4", "--rates", "1,0,255,1"});
  ASSERT_TRUE(r.options);
  EXPECT_DOUBLE_EQ(r.options->latitude_deg, -33.9);
  EXPECT_EQ(r.options->start_utc_ms, parse_iso8601_utc("2026-03-01T12:00:00Z"));
  EXPECT_EQ(r.options->baud, 4800);
  EXPECT_EQ(r.options->link, "/tmp/x");
  EXPECT_DOUBLE_EQ(r.options->faults.corrupt, 0.01);
  EXPECT_EQ(r.options->faults.seed, 42u);
  EXPECT_DOUBLE_EQ(r.options->hangup_after_s, 5.0);
  EXPECT_DOUBLE_EQ(r.options->pace, 4.0);
  EXPECT_EQ(r.options->rates, (std::array<std::uint8_t, 4>{1, 0, 255, 1}));
  // Latency was not given, so it keeps its default of zero, and that default does not clash with
  // --time and --pace, which an explicit --latency excludes.
  EXPECT_DOUBLE_EQ(r.options->latency_s, 0.0);

  r = parse({"--latency", "0.25", "--link", "/tmp/x"});
  ASSERT_TRUE(r.options);
  EXPECT_DOUBLE_EQ(r.options->latency_s, 0.25);
}

// The parser is strict: exactly four plain decimal numbers, with no sign, blank, fraction or empty
// place. Leading zeros are allowed and do not mean octal, so 007 is 7. 255 is the top because each
// interval is kept in one byte.
TEST(RxsimOptions, RatesAreFourIntervalsOfZeroTo255) {
  struct Row {
    const char* text;
    std::optional<std::array<std::uint8_t, 4>> rates;
  } rows[] = {
      {"1,1,1,5", std::array<std::uint8_t, 4>{1, 1, 1, 5}},
      {"0,0,0,0", std::array<std::uint8_t, 4>{0, 0, 0, 0}},
      {"255,10,007,1", std::array<std::uint8_t, 4>{255, 10, 7, 1}},
      {"256,1,1,1", std::nullopt},
      {"1,1,1", std::nullopt},
      {"1,1,1,1,1", std::nullopt},
      {"1,1,1,", std::nullopt},
      {",1,1,1", std::nullopt},
      {"1,,1,1", std::nullopt},
      {"1,-1,1,1", std::nullopt},
      {"1,+1,1,1", std::nullopt},
      {"1, 1,1,1", std::nullopt},
      {"1,1,1,5 ", std::nullopt},
      {"1.5,1,1,1", std::nullopt},
      {"1,1,1,1000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Compares optionals, so a rejected text must give no value at all, not a partly filled array.
    EXPECT_EQ(parse_rates(row.text), row.rates);
  }
}


// Each row holds a command line and a piece of text that the error must contain, so a line refused
// for some other reason fails the test. The speed limit follows from message 81, whose velocity
// field ends at 32767 tenths: 910.3 m/s x 3.6 is 3277.1 km/h, just over it.
TEST(RxsimOptions, ErrorsExitWithStatus2AndSayWhy) {
  const std::string almanac = testing::sample_almanac_path();
  struct Row {
    std::vector<std::string> args;
    const char* said;
  } rows[] = {
      {{"--lat", "91"}, "--lat"},
      {{"--lat", "north"}, "--lat"},
      {{"--baud", "9601"}, "--baud"},
      {{"--time", "yesterday"}, "ISO 8601"},
      {{"--time", "2026-03-01T12:00:00+02:00"}, "ISO 8601"},
      {{"--corrupt", "1.5"}, "--corrupt"},
      {{"--rates", "1,1,1"}, "--rates"},
      {{"--rates", "1,1,1,300"}, "--rates"},
      {{"--rates", ""}, "--rates"},
      {{"--rates"}, "--rates"},
      {{"--link", "/tmp/a", "--device", "/dev/ttyS0"}, "excludes"},
      {{"--loop"}, "--replay"},
      {{"--epochs", "5"}, "--write-log"},
      {{"--replay", almanac, "--write-log", "x"}, "excludes"},
      {{"--pace", "0"}, "--replay only"},
      {{"--speed", "910.3"}, "3276.7 km/h"},  // the starting setup's km/h: 3277.1
      {{"--latency", "0.95"}, "--latency"},
      {{"--latency", "-0.1"}, "--latency"},
      {{"--latency", "0.2", "--time", "2026-03-01T12:00:00Z"}, "system clock"},
      {{"--latency", "0.2", "--pace", "2"}, "system clock"},
      {{"--latency", "0.2", "--replay", almanac}, "system clock"},
      {{"--hangup-after", "0"}, "--hangup-after"},
      {{"--replay", almanac, "--hangup-after", "5"}, "excludes"},  // live only
      {{"--no-such-option"}, "no-such-option"},
      {{"stray"}, "stray"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    std::string err;
    const ParseResult r = parse(row.args, &err);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(err.find(row.said), std::string::npos) << err;
    // Whatever the error, the user is also pointed to the help.
    EXPECT_NE(err.find("--help"), std::string::npos);
  }
}

TEST(RxsimOptions, HelpDocumentsEveryOption) {
  std::ostringstream out, err;
  const ParseResult r = parse_options({"--help"}, out, err);
  EXPECT_FALSE(r.options);
  EXPECT_EQ(r.exit_code, 0);
  // The list is kept by hand. A new option is checked here only once its name is added.
  for (const char* name : {"--lat", "--lon", "--alt", "--speed", "--heading", "--time", "--almanac",
                           "--rates", "--baud", "--link", "--device", "--pace", "--replay", "--loop",
                           "--write-log", "--epochs", "--corrupt", "--garbage", "--drop",
                           "--hangup-after", "--seed", "--verbose", "--latency"}) {
    EXPECT_NE(out.str().find(name), std::string::npos) << name;
  }
}

TEST(RxsimOptions, VersionNamesTheProgramAndTheRelease) {
  std::ostringstream out, err;
  ParseResult r = parse_options({"--version"}, out, err);
  EXPECT_FALSE(r.options);
  EXPECT_EQ(r.exit_code, 0);
  // The whole output must equal the shared version text, with nothing before or after it and
  // nothing on the error stream.
  EXPECT_EQ(out.str(), cli::version_text("rxsim"));
  EXPECT_EQ(err.str(), "");

  // Uses new streams because `out` already holds the version text.
  std::ostringstream help, help_err;
  parse_options({"--help"}, help, help_err);
  EXPECT_NE(help.str().find("--version"), std::string::npos);
}

}  // namespace
}  // namespace qx::rxsim
