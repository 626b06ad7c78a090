// The main data screen and the status line, driven by real frames through the decoder and read
// back from the console's cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clock.h"
#include "context.h"
#include "datadisp_fixture.h"
#include "fake_serial_port.h"
#include "frame_reader.h"
#include "logs.h"
#include "main_screen.h"
#include "memory_console.h"
#include "message_decoder.h"
#include "palette.h"
#include "screen.h"
#include "test_frames.h"
#include "text_windows.h"

namespace qx::datadisp {
namespace {

using test::Bytes;

// --- frames ---------------------------------------------------------------------------------

struct Put {
  // Counted from the first byte of the whole frame, header included. frame() does not check it
  // against the length, and the last two bytes are overwritten by the checksum.
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

// The cast reduces the value modulo 65536, so one helper serves signed and unsigned fields: -45
// becomes FF D3 and 65535 becomes FF FF.
std::vector<std::uint8_t> be16(long value) {
  const auto v = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Taking long long lets callers pass the lowest 32-bit value as well as large positive ones;
// -2147483648 is sent as 80 00 00 00.
std::vector<std::uint8_t> be32(long long value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// A frame of the type's full length, zero but for `puts`, with its checksum right.
Bytes frame(std::uint8_t type, std::initializer_list<Put> puts) {
  std::size_t total = 0;
  switch (type) {
    case 0x81: total = 50; break;
    case 0x82: total = 16; break;
    case 0x83: total = 74; break;
    default: total = 24; break;  // 84, 85
  }
  Bytes f = test::make_frame(type, total);
  for (const Put& put : puts) {
    for (std::size_t i = 0; i < put.bytes.size(); ++i) f[put.offset + i] = put.bytes[i];
  }
  // The checksum comes last because it must cover the bytes just put in. It fills the final two
  // bytes of the frame.
  append_checksum(f, total - 2);
  return f;
}

// Type 81 with the output format byte and the three position words.
Bytes position(std::uint8_t format, long long a, long long b, long long c) {
  // Latitude and longitude are in units of 1e-7 degree, while ECEF coordinates and the altitude
  // are whole units. The third word is the altitude in the latitude/longitude formats and Z in
  // ECEF.
  return frame(0x81, {{5, {format}}, {11, be32(a)}, {15, be32(b)}, {19, be32(c)}});
}

// Type 81 in a UTM format: northing, easting, altitude, zone, hemisphere byte.
Bytes utm(long long northing, long long easting, long altitude, std::uint8_t zone,
          std::uint8_t south) {
  // UTM splits the four bytes from 19, which other formats use as one word: a signed 16-bit
  // altitude, then the zone and the hemisphere. That is why position() cannot build this frame.
  return frame(0x81, {{5, {0x60}},
                      {11, be32(northing)},
                      {15, be32(easting)},
                      {19, be16(altitude)},
                      {21, {zone, south}}});
}

Bytes velocity(std::uint8_t format, long a, long b, long c) {
  // The same three words mean speed and heading, or north, east and down, depending on the high
  // half of the format byte; the low half picks the units. Format 0x12 is therefore
  // north/east/down in KTS.
  return frame(0x81, {{5, {format}}, {23, be16(a)}, {25, be16(b)}, {27, be16(c)}});
}

Bytes fix_tow(long long ms) { return frame(0x81, {{7, be32(ms)}}); }

Bytes time_date(std::uint8_t kind, long year, std::uint8_t month, std::uint8_t day,
                std::uint8_t hour = 12, std::uint8_t minute = 34, std::uint8_t second = 56) {
  // Kind 1 is UTC and kind 2 local time; another kind must leave both pairs alone. The default
  // time, 12:34:56, suits cases that check only the date.
  return frame(0x82, {{5, {kind}}, {6, be16(year)}, {8, {month, day, hour, minute, second}}});
}

// Type 83 with channel 1's six bytes and channel 10's state.
Bytes channel1(std::uint8_t state, std::uint8_t prn, std::uint8_t signal, std::uint8_t elevation,
               std::uint8_t azimuth, std::uint8_t accuracy, std::uint8_t state10 = 0) {
  // Each channel takes six bytes from offset 12, so the state of channel 10 is at 12 + 54 = 66.
  // The channels between stay zero, which shows as IDLE. In a state byte bit 7 selects the E
  // ending over NE: 0x83 reads T-E and 0x02 reads B-NE.
  return frame(0x83, {{12, {state, prn, signal, elevation, azimuth, accuracy}},
                      {12 + 6 * 9, {state10}}});
}

Bytes health(std::uint8_t mode, std::uint8_t flags = 0, long tcxo = 0) {
  // The fixed bytes give software version 2.13 and almanac age 07. The last word is signed, so a
  // tcxo of -5 shows as -005.
  return frame(0x84, {{6, {2, 13}}, {8, be16(7)}, {10, {mode, flags}}, {12, be16(tcxo)}});
}

// Type 85: a setup record of sub-type `sub` with the heading bit.
Bytes setup_record(std::uint8_t sub, bool magnetic) {
  // Sub-type 0 is the RAM record and 1 the NVRAM one. Which of them decides between T and M after
  // the heading depends on flag 0x08 of the type 84 message.
  return frame(0x85, {{5, {sub}}, {6, {1, 1, 1, 1}}, {21, {std::uint8_t(magnetic ? 1 : 0)}}});
}

// --- the program pieces the screen reaches ----------------------------------------------------

class FixedLogs final : public Logs {
 public:
  // Tests set these two states directly. The other operations do nothing, so no log file is ever
  // opened and the status line shows just what was set.
  LogState data = LogState::off;
  LogState raw = LogState::off;
  LogState state(LogKind kind) const override { return kind == LogKind::data ? data : raw; }
  void toggle(LogKind) override {}
  void write_frame(std::span<const std::uint8_t>) override {}
  void write_record() override {}
  void names_changed() override {}
  void device_error() override {}
  std::vector<std::string> close_all() override { return {}; }
};

struct Harness {
  // This body runs after all members are built, the screen included, so the logs and main pointers
  // are filled in here, before a test calls build() or refresh(). The palette is set here as well,
  // since the attribute checks compare against the entries of display mode 0.
  Harness() {
    set_palette(context.palette, 0);
    context.logs = &logs;
    context.main = &main;
  }
  // One frame through the real decoder, then the screen's refresh on the redraw trigger.
  void receive(const Bytes& f) {
    // The frame goes straight to the decoder, past the port and the frame reader, and the refresh
    // follows whatever the message type. Redraw triggers therefore play no part in tests using
    // this harness.
    decode_message(f, context.state);
    screen->refresh();
  }
  std::string cells(int row, int col, std::size_t length) const {
    // Rows and columns count from 1 as on the screen; the string counts from 0, hence the
    // subtraction.
    return console.row_text(row).substr(static_cast<std::size_t>(col - 1), length);
  }

  // The order of these members matters: C++ initialises them as declared, and the windows take the
  // console, the context takes the windows, port, reader and clock, and both screen objects take
  // the context. Moving one above what it refers to would use an object before it is built.
  MemoryConsole console;
  TextWindows windows{console};
  FakeSerialPort port;
  FrameReader reader;
  FixedClock clock{LocalTime{1993, 7, 4, 12, 0, 0}};
  Context context{windows, port, reader, clock, std::filesystem::temp_directory_path()};
  FixedLogs logs;
  MainScreen main{context};
  std::unique_ptr<Screen> screen = make_main_data_screen(context);
};

// Colour palette entries (set_palette, display mode 0).
constexpr int kEntry1 = 0x4F, kEntry2 = 0x70, kEntry3 = 0x1F, kEntry4 = 0x1E, kEntry6 = 0x0E;

// A value field's place on the screen.
struct At {
  // Columns count from 1. The left and right values are limits for centring and not the width of
  // the text.
  int row, left, right;
};

// Where a text centred between two columns starts (the window layer's rule).
int centred_start(At at, std::size_t length) {
  // For the latitude, limits 2 and 16 with nine characters give a span of 2 + 16 - 1 - 9 = 8, so
  // the text starts at 8 / 2 + 1 = column 5. C++ division rounds towards zero, so the negative
  // branch subtracts one first to round down for texts wider than their place.
  const int span = at.left + at.right - 1 - static_cast<int>(length);
  return (span >= 0 ? span / 2 : (span - 1) / 2) + 1;
}

// Neighbouring limits may overlap, as 2..16 and 14..29 do here, because the centred texts are
// shorter: the blank latitude fills columns 4 to 14 and the blank longitude 16 to 27.
constexpr At kLat{4, 2, 16}, kLon{4, 14, 29}, kSpeed{4, 30, 39}, kHead{4, 42, 49},
    kAlt{4, 51, 60}, kErEst{4, 62, 70}, kSwVer{4, 71, 78};
constexpr At kEcefX{6, 4, 14}, kEcefY{6, 16, 26}, kEcefZ{6, 28, 38}, kNorth{6, 40, 47},
    kEast{6, 49, 56}, kDown{6, 58, 65}, kNedUnits{6, 70, 75};
constexpr At kZone{8, 3, 8}, kEasting{8, 10, 19}, kNorthing{8, 21, 32}, kPdop{8, 33, 41},
    kHdop{8, 43, 51}, kFix{8, 63, 67}, kFixTime{8, 68, 80};
constexpr At kLocTime{10, 4, 14}, kLocDate{10, 17, 27}, kUtcTime{10, 29, 39},
    kUtcDate{10, 41, 51}, kTime{10, 51, 61}, kCorr{10, 59, 69}, kUtcCorr{10, 68, 78};
constexpr At kOlder5{12, 3, 9}, kOlder20{12, 11, 17}, kDr{12, 19, 24}, kRtcmIn{12, 28, 32},
    kRtcmFix{12, 39, 44}, kAlmAge{12, 52, 56}, kWdt{12, 60, 67}, kFirstFix{12, 70, 77};
constexpr At kMode{14, 3, 18}, kSetups{14, 20, 27}, kOsc{14, 30, 35}, kRamCs{14, 39, 43},
    kNvramCs{14, 50, 55}, kTcxo{14, 61, 66}, kAbvMsk{14, 70, 80};
// The ten PRN places of the fix are 5 columns apart, from 17 up to 62. The channel columns below
// are 7 apart, from 9 up to 72.
constexpr At kFixSats{16, 3, 15}, kSatsInFix1{16, 17, 21}, kSatsInFix10{16, 62, 66},
    kSatsTkd{16, 68, 80};
// Channel 1 (columns 9..16) and channel 10 (72..79).
constexpr At kPrn1{18, 9, 16}, kSig1{19, 9, 16}, kAz1{20, 9, 16}, kEl1{21, 9, 16},
    kAccy1{22, 9, 16}, kStat1{23, 9, 16}, kStat10{23, 72, 79};

struct Expect {
  At at;
  std::string text;
};

struct Case {
  const char* legend;
  std::vector<Bytes> frames;  // received in order, a refresh after each
  std::vector<Expect> expect;
};

// Each case runs on a new screen, so a text can only come from its own frames. The "keeps the
// previous text" cases send a valid value first and then one at or past the limit: 99999 for the
// 32-bit altitude, 32000 for the UTM one, 9999 for the error estimate, and zero for the fix time
// and the year. Without the first frame, a kept text could not be told from a blank.
TEST(MainScreen, FieldTextsAtTheirCells) {
  // 37.75 degrees are 37 degrees 45.00 minutes, shown as 3745.00 N, and -122.5 degrees give
  // 12230.00 W. Many cases reuse this frame as the earlier text that a later frame must keep.
  const Bytes lat_lon = position(0x00, 377500000, -1225000000, 123);
  // Some expected texts look odd but follow from the arithmetic. The minutes of 151.2 degrees come
  // out just under 12 and are cut to 11.99, while heading 359.99 is rounded to 360.0. Azimuth
  // steps are 1.4 degrees, so byte 255 gives 357. Byte 45 gives 063 only in single precision; in
  // double, 45 * 1.4 falls just short of 63 and would be cut to 062. Fix time is taken modulo
  // 86400000 ms, and a year is shown less 1900, so 2001 ends in 101.
  const std::vector<Case> cases{
      {"latitude and longitude in degrees and minutes",
       {lat_lon},
       {{kLat, "3745.00 N"}, {kLon, "12230.00 W"}}},
      {"southern and eastern hemispheres; minutes truncated, never rounded",
       {position(0x00, -5000000, 1512000000, 0)},
       {{kLat, "0030.00 S"}, {kLon, "15111.99 E"}}},
      {"altitude in metres", {lat_lon}, {{kAlt, " 00123 M"}}},
      {"negative altitude", {position(0x00, 0, 0, -45)}, {{kAlt, "-00045 M"}}},
      {"altitude just below the limit", {position(0x00, 0, 0, 99998)}, {{kAlt, " 99998 M"}}},
      {"altitude 99999 keeps the previous text",
       {lat_lon, position(0x00, 0, 0, 99999)},
       {{kAlt, " 00123 M"}, {kLat, "0000.00 N"}}},
      {"altitude far beyond the limit keeps the previous text",
       {lat_lon, position(0x20, 0, 0, 2000000000)},
       {{kAlt, " 00123 M"}}},
      {"altitude in feet", {position(0x20, 377500000, 0, 123)},
       {{kAlt, " 00123 F"}, {kLat, "3745.00 N"}}},
      {"UTM north", {utm(4983436, 578815, 31999, 32, 0)},
       {{kNorthing, "4983436 N"}, {kEasting, "578815"}, {kAlt, " 31999 M"}, {kZone, "32"}}},
      {"UTM south, one-digit zone", {utm(6247473, 333568, -12, 5, 1)},
       {{kNorthing, "6247473 S"}, {kZone, "05"}, {kAlt, "-00012 M"}}},
      {"UTM altitude 32000 keeps the previous text",
       {utm(1, 2, 31999, 32, 0), utm(1, 2, 32000, 32, 0)},
       {{kAlt, " 31999 M"}}},
      {"ECEF", {position(0x40, -2700000, 1234, 0)},
       {{kEcefX, "-2700000"}, {kEcefY, " 0001234"}, {kEcefZ, " 0000000"}}},
      {"texts wider than their blank are written whole",
       {position(0x40, -2147483647LL - 1, 0, 0), utm(-2147483647LL - 1, 0, 0, 0, 1)},
       {{kEcefX, "-2147483648"}, {kNorthing, "-2147483648 S"}}},
      {"format switch keeps the latitude/longitude texts",
       {lat_lon, position(0x40, 4000000, 5000000, 6000000)},
       {{kLat, "3745.00 N"}, {kLon, "12230.00 W"}, {kAlt, " 00123 M"}, {kEcefX, " 4000000"},
        {kEcefZ, " 6000000"}}},
      {"bit 7 set: no position or velocity field changes",
       {lat_lon, frame(0x81, {{5, {0x80}}, {11, be32(1)}, {23, be16(99)}, {29, be16(150)}})},
       {{kLat, "3745.00 N"}, {kSpeed, "000.0 K/H"}, {kPdop, "001.50"}}},
      {"speed and true heading", {velocity(0x00, 123, 12340, 0)},
       {{kSpeed, "012.3 K/H"}, {kHead, "123.4 T"}}},
      {"magnetic heading from the record in use (RAM)",
       {setup_record(0, true), velocity(0x00, 123, 12340, 0)},
       {{kHead, "123.4 M"}}},
      {"record in use is NVRAM's while the SETUPS bit is set",
       {setup_record(0, false), setup_record(1, true), health(4, 0x08),
        velocity(0x00, 0, 35999, 0)},
       {{kHead, "360.0 M"}, {kSetups, "NVRAM"}}},
      {"speed units", {velocity(0x03, 65535, 0, 0)}, {{kSpeed, "6553.5 M/S"}}},
      {"units index 4", {velocity(0x04, 5, 0, 0)}, {{kSpeed, "000.5 F/S"}}},
      {"units index outside the table", {velocity(0x0F, 5, 0, 0)}, {{kSpeed, "000.5 ???"}}},
      {"north, east, down", {velocity(0x12, -12, 45, -3)},
       {{kNorth, "-0012"}, {kEast, " 0045"}, {kDown, "-0003"}, {kNedUnits, "KTS"}}},
      {"down whatever the east component", {velocity(0x10, 0, -32768, -3)},
       {{kDown, "-0003"}, {kEast, "-32768"}}},
      {"fix time at the end of a day", {fix_tow(86399999)}, {{kFixTime, "23:59:59"}}},
      {"fix time at a whole day", {fix_tow(86400000)}, {{kFixTime, "00:00:00"}}},
      {"fix time later in the week", {fix_tow(6 * 86400000LL + 3723000)},
       {{kFixTime, "01:02:03"}}},
      {"fix time 0 keeps the previous text", {fix_tow(3723000), fix_tow(0)},
       {{kFixTime, "01:02:03"}}},
      {"UTC date and time", {time_date(1, 1993, 7, 4)},
       {{kUtcDate, "07/04/93"}, {kUtcTime, "12:34:56"}, {kLocDate, "   /  /   "}}},
      {"local date and time", {time_date(2, 1993, 7, 4, 1, 2, 3)},
       {{kLocDate, "07/04/93"}, {kLocTime, "01:02:03"}, {kUtcTime, "   :  :   "}}},
      {"year 2001 shows three digits", {time_date(1, 2001, 7, 4)}, {{kUtcDate, "07/04/101"}}},
      {"year 0 keeps the previous date", {time_date(1, 1993, 7, 4), time_date(1, 0, 1, 1)},
       {{kUtcDate, "07/04/93"}}},
      {"another time kind changes neither pair",
       {time_date(1, 1993, 7, 4), time_date(2, 1994, 8, 5), time_date(3, 1995, 9, 6)},
       {{kUtcDate, "07/04/93"}, {kLocDate, "08/05/94"}}},
      {"time flags clear", {frame(0x82, {{13, {0x00}}})},
       {{kTime, " SATS "}, {kCorr, " <1MIN "}, {kUtcCorr, " YES "}}},
      {"time flags set", {frame(0x82, {{13, {0x07}}})},
       {{kTime, " RCVR "}, {kCorr, " >1MIN "}, {kUtcCorr, " NO  "}}},
      {"fix flags clear", {frame(0x81, {{6, {0x00}}})},
       {{kOlder5, "  NO "}, {kOlder20, "  NO "}, {kDr, "  NO "}, {kRtcmFix, "  NO "},
        {kFix, "3D"}}},
      {"fix flags set", {frame(0x81, {{6, {0x1F}}})},
       {{kOlder5, " YES "}, {kOlder20, " YES "}, {kDr, " YES "}, {kRtcmFix, " YES "},
        {kFix, "2D"}}},
      {"status flags clear", {health(4, 0x00, -5)},
       {{kWdt, " SET "}, {kFirstFix, " YES "}, {kRtcmIn, "  NO "}, {kSetups, " RAM "},
        {kOsc, " OK"}, {kRamCs, "  OK  "}, {kNvramCs, "  OK  "}, {kTcxo, "-005"},
        {kSwVer, "2.13"}, {kAlmAge, "07"}, {kMode, "  3D Fixes  "}}},
      {"status flags set", {health(8, 0x7F, 1234)},
       {{kWdt, "FIRED"}, {kFirstFix, " NO  "}, {kRtcmIn, " YES "}, {kSetups, "NVRAM"},
        {kOsc, "OFF"}, {kRamCs, " FAIL "}, {kNvramCs, " FAIL "}, {kTcxo, " 1234"},
        {kMode, "Sats Blocked"}}},
      {"mode outside the table", {health(9)}, {{kMode, "  Mode 009  "}}},
      {"mode 255", {health(255)}, {{kMode, "  Mode 255  "}}},
      {"satellites in the fix: all ten, whatever the count",
       {frame(0x81, {{37, {3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 31}}})},
       {{kFixSats, "03"}, {kSatsInFix1, "04"}, {kSatsInFix10, "31"}}},
      {"dilution of precision", {frame(0x81, {{29, be16(235)}, {31, be16(65535)}})},
       {{kPdop, "002.35"}, {kHdop, "655.35"}}},
      {"error estimate", {frame(0x81, {{35, be16(9998)}})}, {{kErEst, "9998 M"}}},
      {"error estimate 9999 keeps the previous text",
       {frame(0x81, {{35, be16(1234)}}), frame(0x81, {{35, be16(9999)}})},
       {{kErEst, "1234 M"}}},
      {"error estimate 40000 keeps the previous text",
       {frame(0x81, {{35, be16(1234)}}), frame(0x81, {{35, be16(40000)}})},
       {{kErEst, "1234 M"}}},
      {"error estimate 65535 keeps the previous text (not -001 M)",
       {frame(0x81, {{35, be16(1234)}}), frame(0x81, {{35, be16(65535)}})},
       {{kErEst, "1234 M"}}},
      {"channel fields", {channel1(0x83, 7, 42, 5, 255, 9)},
       {{kPrn1, "07"}, {kSig1, "042"}, {kEl1, "05"}, {kAz1, "357"}, {kAccy1, "009"},
        {kStat1, "T-E "}, {kStat10, "IDLE"}}},
      {"azimuth byte 1", {channel1(0x01, 0, 0, 0, 1, 0)}, {{kAz1, "001"}, {kStat1, "S-NE"}}},
      {"azimuth byte 2 (2.8 degrees) truncated", {channel1(0x02, 0, 0, 0, 2, 0, 0x81)},
       {{kAz1, "002"}, {kStat1, "B-NE"}, {kStat10, "S-E "}}},
      {"azimuth byte 45 (single precision)", {channel1(0x84, 0, 0, 0, 45, 0, 0x04)},
       {{kAz1, "063"}, {kStat1, "R-E "}, {kStat10, "R-NE"}}},
      {"channel state outside the table", {channel1(0x05, 0, 0, 0, 0, 0, 0xFF)},
       {{kStat1, "?05 "}, {kStat10, "?FF "}}},
      {"satellites above the mask and tracked", {frame(0x83, {{10, {9, 12}}})},
       {{kAbvMsk, "09"}, {kSatsTkd, "12"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Harness h;
    // The blank texts must be drawn before the first frame: cases such as UTC only also expect the
    // untouched local date to read "   /  /   ".
    h.screen->build();
    for (const Bytes& f : c.frames) h.receive(f);
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(e.text);
      // The start depends on the length of the expected text, so the check fails if the screen
      // centres differently or writes a text of another length parity. Cells beyond the text are
      // not looked at here.
      const int start = centred_start(e.at, e.text.size());
      EXPECT_EQ(h.cells(e.at.row, start, e.text.size()), e.text);
      EXPECT_EQ(h.console.attr_at(e.at.row, start), kEntry3);
    }
  }
}

// No frame is received, so this pins the fixed labels, the initial blanks with their dots, colons
// and slashes, and the default status line of COM1 and 1200 baud. Moving any label or field by one
// column breaks the comparison.
TEST(MainScreen, BlankScreen) {
  Harness h;
  h.main.draw(true);
  EXPECT_EQ(h.windows.open_windows(), 1);
  EXPECT_FALSE(h.console.cursor_shown());
  std::string screen;
  // The rows are converted to UTF-8 so that the box-drawing characters can be compared with the
  // literal below, which ends in a newline for the same reason as each row does here.
  for (int row = 1; row <= 25; ++row) screen += h.console.row_utf8(row) + "\n";
  EXPECT_EQ(screen, R"(╔════════════════ --== KESTRAND QX-770 DATA DISPLAY ==--  v1.2 ════════════════╗
║   DATA LOG OFF         RAW LOG OFF         COM1       1200 BAUD              ║
║      LAT          LON        SPEED       HEAD      ALT      ER EST   SW VER  ║
║       .            .                                                         ║
║    ECEFX       ECEFY       ECEFZ      NORTH    EAST     DOWN     NED UNITS   ║
║                                                                              ║
║  ZONE   EASTING    NORTHING     PDOP      HDOP      VDOP    FIX    FIX TIME  ║
║                                                                      :  :    ║
║   LOC TIME     LOC DATE    UTC TIME    UTC DATE    TIME    CORR    UTC CORR  ║
║     :  :         /  /        :  :        /  /                                ║
║   > 5    > 20     DR    RTCM IN    RTCM FIX    ALM AGE     WDT     1ST FIX   ║
║                                                                              ║
║       MODE        SETUPS    OSC    RAM CS    NVRAM CS    TCXO OS    ABV MSK  ║
║                                                                              ║
║  # FIX SATS    /---------------- SATS IN FIX ----------------\     SATS TKD  ║
║                                                                              ║
║         CH1    CH2    CH3    CH4    CH5    CH6    CH7    CH8    CH9    CH10  ║
║   PRN                                                                        ║
║   SIG                                                                        ║
║    AZ                                                                        ║
║    EL                                                                        ║
║  ACCY                                                                        ║
║  STAT                                                                        ║
║                                                                              ║
╚═══ F1/Ctrl F2/Pause F3/Clr F5/Data-Log F6/Raw-Log F7/Cfg F9/Swap F10/Exit════╝
)");
  // Labels and the title in entry 2, the window's inside in entry 1, fields in entry 3.
  EXPECT_EQ(h.console.attr_at(1, 30), kEntry2);
  EXPECT_EQ(h.console.attr_at(3, 7), kEntry2);
  EXPECT_EQ(h.console.attr_at(25, 10), kEntry2);
  EXPECT_EQ(h.console.attr_at(3, 2), kEntry1);
  EXPECT_EQ(h.console.attr_at(4, 9), kEntry3);   // LAT's blank, '.' included
  EXPECT_EQ(h.console.attr_at(23, 20), kEntry3);  // channel 2's STAT blank
  EXPECT_EQ(h.console.attr_at(24, 40), kEntry1);
}

// The field texts live in the main screen object and not only on the console, so draw(false) can
// bring them back after the window was closed. draw(true) resets the stored texts as well, which
// field(0), the latitude, confirms.
TEST(MainScreen, DrawBlanksOnlyWhenAsked) {
  Harness h;
  h.main.draw(true);
  h.receive(position(0x00, 377500000, -1225000000, 123));
  // Each draw opens a window of its own, so the earlier one is closed first to keep a single
  // window open.
  h.windows.window_close();
  h.main.draw(false);
  EXPECT_EQ(h.cells(4, 5, 9), "3745.00 N");
  EXPECT_EQ(h.main.field(0), "3745.00 N");
  h.windows.window_close();
  h.main.draw(true);
  EXPECT_EQ(h.cells(4, 4, 11), "     .     ");
  EXPECT_EQ(h.main.field(0), "     .     ");
  EXPECT_EQ(h.cells(4, 53, 8), "        ");
}

// A refresh formats only the fields of the output format in force. After the switch to ECEF
// nothing rewrites the latitude, so the old text stays until F3 blanks it.
TEST(MainScreen, FormatSwitchKeepsOldTextsUntilF3) {
  Harness h;
  h.screen->build();
  h.receive(position(0x00, 377500000, -1225000000, 123));
  h.receive(position(0x40, 4000000, 5000000, 6000000));
  EXPECT_EQ(h.cells(4, 5, 9), "3745.00 N");
  EXPECT_EQ(h.cells(6, 5, 8), " 4000000");
  // Three bytes of an unfinished frame wait in the port. They show that F4 leaves the receive
  // buffer alone and that F3 empties it along with the fields.
  const Bytes waiting{0x24, 0x24, 0x00};
  h.port.feed(waiting);
  h.screen->key(key::kF4);  // not one of the screen's keys
  EXPECT_EQ(h.cells(4, 5, 9), "3745.00 N");
  EXPECT_EQ(h.port.pending_rx(), 3U);
  h.screen->key(key::kF3);
  EXPECT_EQ(h.port.pending_rx(), 0U);
  EXPECT_EQ(h.cells(4, 4, 11), "     .     ");
  EXPECT_EQ(h.cells(4, 16, 12), "      .     ");
  EXPECT_EQ(h.cells(4, 53, 8), "        ");
  EXPECT_EQ(h.cells(6, 5, 8), "        ");
  EXPECT_EQ(h.cells(8, 69, 10), "   :  :   ");
  // Fields formatted by every refresh come back with the next one.
  h.receive(frame(0x81, {{5, {0x40}}, {29, be16(235)}}));
  // PDOP is formatted in every format, so it returns at once, while the latitude stays blank
  // because this frame is still in ECEF format.
  EXPECT_EQ(h.cells(8, 34, 6), "002.35");
  EXPECT_EQ(h.cells(4, 4, 11), "     .     ");
}

// Writing a text does not clear the rest of its field. Both speeds start at column 30, so the
// final H of the ten-character text stays in column 39 behind the nine-character one, giving
// "K/HH". Only blanking the field removes it.
TEST(MainScreen, ShorterTextLeavesTheLongerOnesCellsUntilBlanked) {
  Harness h;
  h.screen->build();
  h.receive(velocity(0x00, 65535, 0, 0));  // "6553.5 K/H" over columns 30..39
  h.receive(velocity(0x00, 5, 0, 0));      // "000.5 K/H" over columns 30..38
  EXPECT_EQ(h.cells(4, 30, 10), "000.5 K/HH");
  h.screen->key(key::kF3);
  h.receive(velocity(0x00, 5, 0, 0));
  EXPECT_EQ(h.cells(4, 30, 10), "000.5 K/H ");
}

// The getters return the stored text exactly as shown, padding included. Before the first refresh
// they give blanks that may be wider than the real texts: the mode has 14 spaces at first but 12
// characters later. The data log copies these, so their widths are part of its record format.
TEST(MainScreen, TextsTheDataLogReads) {
  Harness h;
  h.screen->build();
  EXPECT_EQ(h.main.fix_time(), "   :  :   ");
  EXPECT_EQ(h.main.utc_time(), "   :  :   ");
  EXPECT_EQ(h.main.mode(), std::string(14, ' '));
  EXPECT_EQ(h.main.stat(9), std::string(6, ' '));
  EXPECT_EQ(h.main.units(), std::string(5, ' '));
  // Flag byte 0x15 sets bits 0, 2 and 4, which give the 5-second age, DR and 2D answers below; the
  // clear bits 1 and 3 leave the 20-second age and RTCM fix at NO. Units index 2 is KTS.
  h.receive(frame(0x81, {{5, {0x02}}, {6, {0x15}}, {7, be32(3723000)}}));
  h.receive(time_date(1, 1993, 7, 4));
  h.receive(channel1(0x83, 0, 0, 0, 0, 0, 0x82));
  h.receive(health(5, 0x04));
  EXPECT_EQ(h.main.fix_time(), "01:02:03");
  EXPECT_EQ(h.main.utc_time(), "12:34:56");
  EXPECT_EQ(h.main.fix(), "2D");
  EXPECT_EQ(h.main.mode(), "2D DR Fixes ");
  EXPECT_EQ(h.main.older_5s(), " YES ");
  EXPECT_EQ(h.main.older_20s(), "  NO ");
  EXPECT_EQ(h.main.dr(), " YES ");
  EXPECT_EQ(h.main.rtcm_fix(), "  NO ");
  EXPECT_EQ(h.main.rtcm_in(), " YES ");
  EXPECT_EQ(h.main.stat(0), "T-E ");
  EXPECT_EQ(h.main.stat(1), "IDLE");
  EXPECT_EQ(h.main.stat(9), "B-E ");
  EXPECT_EQ(h.main.units(), "KTS");
  // Channels are counted from 0 here, so 9 is channel 10 and the last valid index. An index
  // outside 0 to 9 throws instead of returning a blank.
  EXPECT_THROW(h.main.stat(10), std::out_of_range);
  EXPECT_THROW(h.main.stat(-1), std::out_of_range);
  h.main.clear_fields();
  EXPECT_EQ(h.main.fix(), "    ");
  EXPECT_EQ(h.main.units(), std::string(5, ' '));
}

TEST(StatusLine, TextsAndAttributes) {
  struct Row {
    const char* legend;
    LogState data, raw;
    // Both are stored as indexes: port 0 is COM1, and baud 0 to 3 stand for 1200, 2400, 4800 and
    // 9600. The last row passes 2 and 4, just past the valid values, and expects question marks in
    // place of a lookup outside the table.
    std::uint16_t port, baud;
    int screen;
    std::string at4, at25, at45, at56;
    // The attribute expected behind the texts. Only the raw data screen, index 2, has entry 4
    // here; index 3 falls back to the entry of the main screen.
    int fill;
  };
  const std::vector<Row> rows{
      {"data on, raw off, COM1, 9600", LogState::on, LogState::off, 0, 3, 0, " DATA LOG ON ",
       " RAW LOG OFF ", " COM1 ", " 9600 BAUD ", kEntry1},
      {"data off, raw on", LogState::off, LogState::on, 1, 0, 0, " DATA LOG OFF ",
       " RAW LOG ON ", " COM2 ", " 1200 BAUD ", kEntry1},
      {"errors on the raw data screen", LogState::error, LogState::error, 0, 1, 2,
       " DATA LOG ERROR ", " RAW LOG ERROR ", " COM1 ", " 2400 BAUD ", kEntry4},
      {"another screen takes the main screen's entry", LogState::off, LogState::off, 1, 2, 3,
       " DATA LOG OFF ", " RAW LOG OFF ", " COM2 ", " 4800 BAUD ", kEntry1},
      {"damaged port and baud values", LogState::off, LogState::off, 2, 4, 0, " DATA LOG OFF ",
       " RAW LOG OFF ", " COM? ", " ???? BAUD ", kEntry1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    Harness h;
    h.logs.data = row.data;
    h.logs.raw = row.raw;
    h.context.config.comm_port = row.port;
    h.context.config.baud_index = row.baud;
    h.context.screen_index = row.screen;
    // Filling the console with 'x' makes untouched cells visible: columns 1 and 80 must keep it,
    // and the columns between must lose it.
    h.console.clear(Cell{'x', 0x07});
    status_line_draw(h.context);
    EXPECT_EQ(h.cells(2, 4, row.at4.size()), row.at4);
    EXPECT_EQ(h.cells(2, 25, row.at25.size()), row.at25);
    EXPECT_EQ(h.cells(2, 45, row.at45.size()), row.at45);
    EXPECT_EQ(h.cells(2, 56, row.at56.size()), row.at56);
    EXPECT_EQ(h.console.attr_at(2, 4), kEntry6);
    // The baud text is 11 characters from column 56, so 66 is its last cell. Clearing in the fill
    // entry goes on from 67 to 79, the 13 spaces checked below.
    EXPECT_EQ(h.console.attr_at(2, 66), kEntry6);
    // The rest of columns 2..79 is cleared in the screen's entry; the frame columns stay.
    EXPECT_EQ(h.cells(2, 2, 2), "  ");
    EXPECT_EQ(h.console.attr_at(2, 2), row.fill);
    EXPECT_EQ(h.console.attr_at(2, 79), row.fill);
    EXPECT_EQ(h.cells(2, 67, 13), std::string(13, ' '));
    EXPECT_EQ(h.cells(2, 1, 1), "x");
    EXPECT_EQ(h.cells(2, 80, 1), "x");
  }
}

// Screen 0 as the program runs it: refreshed on the redraw trigger (type 83 at start), F3 from
// the key dispatch empties the port's receive buffer and blanks the fields.
using ProgramMainScreen = testing::DatadispFixture;

// Unlike the Harness tests, this one passes the frame through the port, the frame reader and the
// main loop, and F3 through the key dispatch. It therefore covers the trigger that causes the
// refresh as well as the drawing.
TEST_F(ProgramMainScreen, RefreshesOnTheTriggerAndClearsOnF3) {
  receive(channel1(0x83, 7, 42, 5, 255, 9));
  // These checks run after the frame has been shown and before F3 is handled. Made after run(),
  // they would see only the blanked fields.
  then([this] {
    EXPECT_EQ(text_at(23, 11, 4), "T-E ");
    EXPECT_EQ(text_at(20, 11, 3), "357");
    EXPECT_EQ(text_at(2, 4, 14), " DATA LOG OFF ");
    // Fed just ahead of F3, so the bytes are still in the port when the key clears it. Had the
    // reader taken them, its index would no longer be 0 at the end.
    port().feed(Bytes{0x24, 0x24, 0x00});
  });
  key(key::kF3);
  run();
  // The half frame never reached the frame reader.
  EXPECT_EQ(port().pending_rx(), 0U);
  EXPECT_EQ(context().reader.index(), 0);
  EXPECT_EQ(text_at(23, 10, 6), "      ");
  EXPECT_EQ(text_at(20, 10, 5), "     ");
  // The stored text is blank too, so a data log record written now would hold six spaces and not
  // the old T-E.
  EXPECT_EQ(program().context().main->stat(0), "      ");
}

}  // namespace
}  // namespace qx::datadisp
