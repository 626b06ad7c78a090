// qxd's command line: what each accepted form sets, and every refusal with its one line.
#include "options.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <sstream>
#include <string>
#include <vector>

namespace qx::qxd {
namespace {

// Feeds argument lists to parse_options and checks what comes back: the ParseResult, plus the text
// it writes to its two streams. Every case goes through parse(), which bundles the three, and most
// cases are table rows run in a loop under a SCOPED_TRACE that names the failing one. An accepted
// line must yield options, a refused one no options and exit code 2 with its reason on the error
// stream. Help and version requests are a third outcome, answered on the output stream with exit
// code 0.
struct Parsed {
  ParseResult result;
  std::string out;
  std::string err;
};

// The two texts start empty and are copied once parse_options has returned, because only then do
// the streams hold what it wrote.
Parsed parse(std::vector<std::string> args) {
  std::ostringstream out, err;
  Parsed parsed{parse_options(args, out, err), "", ""};
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

// Each row states the expected value of every field compared, so an option that disturbs another's
// default fails as well: "--port=com2" must give port 1 and still leave baud at 9600.
TEST(QxdOptions, AcceptedFormsSetTheLineAndTheOutputs) {
  // The last three members have defaults, so a shorter row expects no http, raw or log_dir. A row
  // that sets raw must pass nullptr for http first.
  struct Row {
    const char* legend;
    std::vector<std::string> args;
    // Counted from zero: COM1 is 0, and both "com2" and "2" give 1.
    int port;
    std::optional<std::string> device;
    int baud;
    std::optional<std::string> nmea;
    bool to_stdout;
    const char* http = nullptr;  // the address listened on, as bound
    std::optional<std::string> raw = {};
    std::optional<std::string> log_dir = {};
  } rows[] = {
      {"defaults: COM1 at 9600", {"--nmea", "/tmp/gps0"}, 0, {}, 9600, "/tmp/gps0", false},
      {"COM2, any case, value after =", {"--port=com2", "--stdout"}, 1, {}, 9600, {}, true},
      {"port by number", {"--port", "2", "--stdout"}, 1, {}, 9600, {}, true},
      {"a device and a rate", {"--device", "/dev/ttyUSB0", "--baud", "4800", "--stdout"}, 0,
       "/dev/ttyUSB0", 4800, {}, true},
      {"both outputs, the later --baud wins",
       {"--baud=1200", "--nmea=gps", "--stdout", "--baud", "19200"}, 0, {}, 19200, "gps", true},
      {"the web view alone, on loopback", {"--http", "8080"}, 0, {}, 9600, {}, false,
       "127.0.0.1:8080"},
      {"the web view on an address named", {"--http=0.0.0.0:80", "--stdout"}, 0, {}, 9600, {},
       true, "0.0.0.0:80"},
      {"the raw pty alone", {"--raw", "/run/qx770/raw"}, 0, {}, 9600, {}, false, nullptr,
       "/run/qx770/raw"},
      {"every output", {"--log-dir=/var/lib/qx770", "--raw=raw", "--nmea", "nmea", "--stdout"}, 0,
       {}, 9600, "nmea", true, nullptr, "raw", "/var/lib/qx770"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    const Parsed p = parse(row.args);
    // An ASSERT, because the next line dereferences the optional. A failure here ends the whole
    // test, leaving later rows unchecked.
    ASSERT_TRUE(p.result.options.has_value()) << p.err;
    const Options& o = *p.result.options;
    EXPECT_EQ(o.port_number, row.port);
    EXPECT_EQ(o.device, row.device);
    EXPECT_EQ(o.baud, row.baud);
    EXPECT_EQ(o.nmea, row.nmea);
    EXPECT_EQ(o.to_stdout, row.to_stdout);
    // Presence has to agree first: once o.http is set, row.http is then known not to be null and
    // can be compared as text.
    ASSERT_EQ(o.http.has_value(), row.http != nullptr);
    if (o.http) {
      EXPECT_EQ(address_text(reinterpret_cast<const sockaddr*>(&o.http->address)), row.http);
    }
    EXPECT_EQ(o.raw, row.raw);
    EXPECT_EQ(o.log_dir, row.log_dir);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "");
  }
}

// The value of --chrony is optional: a following argument is taken as the path, but "--stdout"
// after it stays an option and the default socket is used. An equals sign with nothing behind it
// is refused instead of falling back to the default.
TEST(QxdOptions, TheTimeServiceOptions) {
  struct Row {
    const char* legend;
    std::vector<std::string> args;
    std::optional<std::string> chrony;
    std::optional<int> calibrate;
  } rows[] = {
      {"the default socket", {"--chrony"}, "/run/chrony.qx770.sock", {}},
      {"the default before another option", {"--chrony", "--stdout"}, "/run/chrony.qx770.sock", {}},
      {"a path", {"--chrony", "/run/x.sock"}, "/run/x.sock", {}},
      {"a path after =", {"--chrony=/run/x.sock"}, "/run/x.sock", {}},
      {"calibration alone is an output", {"--calibrate", "30"}, {}, 30},
      {"both", {"--calibrate=10", "--chrony", "s"}, "s", 10},
  };
  // Midnight UTC in milliseconds since 1970: 2006-07-16 is day 13345, and 13345 * 86,400,000 =
  // 1,153,008,000,000.
  const Parsed floor = parse({"--stdout", "--week-floor", "2006-07-16"});
  ASSERT_TRUE(floor.result.options);
  EXPECT_EQ(floor.result.options->week_floor_ms, 1'153'008'000'000LL);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    const Parsed p = parse(row.args);
    ASSERT_TRUE(p.result.options.has_value()) << p.err;
    EXPECT_EQ(p.result.options->chrony, row.chrony);
    EXPECT_EQ(p.result.options->calibrate_s, row.calibrate);
  }
  // The rows sit just past each limit: 9 and 86401 around the range 10 to 86400, and a path of 108
  // bytes where 107 fit. "30s" must not be read as 30, and 2026-02-30 has the right shape but is
  // no day of the calendar.
  struct Bad {
    std::vector<std::string> args;
    const char* said;
  } bad[] = {
      {{"--calibrate", "9"}, "--calibrate takes a number of seconds from 10 to 86400, not '9'"},
      {{"--calibrate", "86401"}, "--calibrate takes a number of seconds from 10 to 86400, not '86401'"},
      {{"--calibrate", "30s"}, "--calibrate takes a number of seconds from 10 to 86400, not '30s'"},
      {{"--calibrate"}, "--calibrate needs a value"},
      {{"--chrony="}, "--chrony needs a path"},
      {{"--stdout", "--week-floor", "2026-02-30"}, "--week-floor takes a date YYYY-MM-DD from 1980 on, not '2026-02-30'"},
      {{"--chrony", std::string(108, 'x')}, "--chrony: a socket path holds at most 107 bytes"},
  };
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.said);
    const Parsed p = parse(row.args);
    EXPECT_FALSE(p.result.options);
    EXPECT_EQ(p.result.exit_code, 2);
    // Compares the first line alone, so whatever follows it is not checked here. Without a
    // newline, find gives npos and substr keeps the whole text.
    EXPECT_EQ(p.err.substr(0, p.err.find('\n')), std::string("qxd: ") + row.said);
  }
}

TEST(QxdOptions, HelpAndVersionAreAnsweredAnywhere) {
  // In the last list 300 is a rate that is refused on its own, yet --help after it still wins with
  // exit code 0. The first list spells out its type because the element type of the braced list is
  // deduced from it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--baud", "300", "--help"}}) {
    const Parsed p = parse(args);
    // Missing options mean that there is nothing to run, not that something failed; exit_code
    // tells the two apart.
    EXPECT_FALSE(p.result.options.has_value());
    EXPECT_EQ(p.result.exit_code, 0);
    EXPECT_EQ(p.out, usage_text());
    EXPECT_EQ(p.err, "");
  }
  const Parsed v = parse({"--nmea", "x", "--version"});
  EXPECT_EQ(v.result.exit_code, 0);
  // Only the fixed beginning is compared, so the version behind it can change without touching the
  // test.
  EXPECT_TRUE(v.out.starts_with("qxd (qx770-tools) ")) << v.out;
}

// Choosing a source is not enough to run: "--port COM1" alone gets the same answer as an empty
// command line. A bad option is named ahead of that complaint: "--http 80000" has no other output,
// but the message is about the port.
TEST(QxdOptions, ABadCommandLineIsNamedWithWhereTheHelpIs) {
  struct Row {
    std::vector<std::string> args;
    const char* said;
  } rows[] = {
      {{}, "no output: give at least one of --nmea PATH, --stdout, --raw PATH, --log-dir DIR, --http PORT, --chrony [PATH], --calibrate SECONDS"},
      {{"--port", "COM1"}, "no output: give at least one of --nmea PATH, --stdout, --raw PATH, --log-dir DIR, --http PORT, --chrony [PATH], --calibrate SECONDS"},
      {{"--http", "localhost:80"},
       "--http takes [ADDR:]PORT, not 'localhost:80': not a numeric IPv4 or IPv6 address: localhost"},
      {{"--http", "80000"},
       "--http takes [ADDR:]PORT, not '80000': the port must be a number from 0 to 65535"},
      {{"--http"}, "--http needs a value"},
      {{"--stdout", "--port", "COM3"}, "--port takes COM1 or COM2, not 'COM3'"},
      {{"--stdout", "--baud", "300"}, "--baud takes 1200, 2400, 4800, 9600 or 19200, not '300'"},
      {{"--stdout", "--baud", "9600x"}, "--baud takes 1200, 2400, 4800, 9600 or 19200, not '9600x'"},
      {{"--stdout", "--nmea"}, "--nmea needs a value"},
      {{"--stdout", "--nmea="}, "--nmea needs a path"},
      {{"--link", "/tmp/gps0"}, "unknown option '--link'"},
      {{"--raw"}, "--raw needs a value"},
      {{"--log-dir="}, "--log-dir needs a path"},
      {{"--stdout", "--device", ""}, "--device needs a path"},
      {{"--stdout=yes"}, "--stdout takes no value"},
      {{"--stdout", "-x"}, "unknown option '-x'"},
      {{"--stdout", "--no-such-option"}, "unknown option '--no-such-option'"},
      {{"--stdout", "COM2"}, "unexpected argument 'COM2'"},
      {{"--stdout", "--port", "COM2", "--device", "/dev/ttyUSB0"},
       "--port and --device exclude each other"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.said);
    const Parsed p = parse(row.args);
    EXPECT_FALSE(p.result.options.has_value());
    EXPECT_EQ(p.result.exit_code, 2);
    EXPECT_EQ(p.out, "");
    // The whole text is compared, so one refusal only may be reported per command line: "--link
    // /tmp/gps0" names the unknown option and says nothing of the path after it or of a lacking
    // output.
    EXPECT_EQ(p.err, std::string("qxd: ") + row.said + "\nTry 'qxd --help'.\n");
  }
}

}  // namespace
}  // namespace qx::qxd
