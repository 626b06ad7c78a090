// "setup.dat" as bytes: the layout, the names read as lines, and damaged files.
#include "setup_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qx::datadisp {
namespace {

// Hemisphere letters are set as std::string values ("S"s): in optimised builds GCC 12 takes
// assigning a one-character literal to a std::string for an overlapping copy (-Wrestrict).
using namespace std::string_literals;

using Bytes = std::vector<std::uint8_t>;

// Every kept field set to a value of its own, negative where the field is signed.
SetupValues every_field() {
  // The values differ so that a swapped pair of fields would show up in the layout and round-trip
  // tests. Those tests rely on the exact numbers here, so change both together. The clock fields
  // are left out on purpose, as the file does not hold them.
  SetupValues v;
  v.init_latitude = 37.752;
  v.init_longitude = -122.5;
  v.init_ecef_x = -2713002;
  v.init_ecef_y = -4258561;
  v.init_ecef_z = 3883716;
  v.init_northing = 4178417;
  v.init_hemisphere = "S"s;
  v.init_easting = 544046;
  v.init_altitude = -123456;
  v.init_zone = 10;
  v.rate_81 = 1;
  v.rate_82 = 2;
  v.rate_83 = 300;
  v.rate_84 = -4;
  v.pdop_cutoff = 409;
  v.mask_angle = 15;
  v.setup_store = 1;
  v.min_signal = -7;
  v.velocity_averaging = 8;
  v.position_format = 3;
  v.map_datum = 7;
  v.velocity_format = 1;
  v.velocity_units = 4;
  v.magnetic_heading = 1;
  v.nav_mode = 2;
  v.local_offset = -22;
  v.local_time = 1;
  v.dead_reckoning = 1;
  v.force_altitude = 1;
  v.raw_log_name = "raw12.log";
  v.data_log_name = "oem7.log";
  return v;
}

// The top byte is cast before its shift because a byte promotes to int, where a value of 0x80 or
// more would land in the sign bit. Nothing checks the range, so the caller must know that at + 3
// is inside the buffer.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The resize cuts off the names that setup_file_bytes wrote, so the new text starts exactly at
// offset 81. Taking a std::string rather than a C string lets a NUL inside the names reach the
// parser.
Bytes with_names(Bytes fixed, const std::string& names) {
  fixed.resize(kSetupFixedBytes);
  fixed.insert(fixed.end(), names.begin(), names.end());
  return fixed;
}

TEST(SetupFormat, WritesTheLayoutLittleEndianThenTheTwoNamesOnLines) {
  const Bytes b = setup_file_bytes(every_field());
  // This has to be an ASSERT, since the lines below index the buffer unchecked. The names take 10
  // + 9 bytes, which makes 100 in all.
  ASSERT_EQ(b.size(), 81U + std::string("raw12.log\noem7.log\n").size());
  std::uint64_t latitude_bits = 0;
  // Going from byte 7 down to byte 0 leaves byte 0 in the lowest bits, which is little-endian
  // order whatever the host uses.
  for (int i = 7; i >= 0; --i) latitude_bits = latitude_bits << 8 | b[static_cast<std::size_t>(i)];
  EXPECT_EQ(std::bit_cast<double>(latitude_bits), 37.752);
  EXPECT_EQ(static_cast<std::int32_t>(le32(b, 16)), -2713002);
  EXPECT_EQ(static_cast<std::int32_t>(le32(b, 24)), 3883716);
  EXPECT_EQ(le32(b, 28), 4178417U);
  EXPECT_EQ(b[32], 'S');
  // The single hemisphere byte at 32 puts the easting at 33, an odd offset: the layout has no
  // alignment padding.
  EXPECT_EQ(le32(b, 33), 544046U);
  EXPECT_EQ(static_cast<std::int32_t>(le32(b, 37)), -123456);
  EXPECT_EQ(le16(b, 41), 10);
  EXPECT_EQ(le16(b, 47), 300);  // rate_83
  // -4 is stored as 0xFFFC, which le16 returns as 65532; the cast brings the sign back.
  EXPECT_EQ(static_cast<std::int16_t>(le16(b, 49)), -4);
  EXPECT_EQ(le16(b, 51), 409);
  EXPECT_EQ(le16(b, 55), 1);  // store
  EXPECT_EQ(le16(b, 61), 3);  // position format
  EXPECT_EQ(le16(b, 63), 7);  // datum
  EXPECT_EQ(static_cast<std::int16_t>(le16(b, 73)), -22);
  EXPECT_EQ(le16(b, 79), 1);  // force altitude
  EXPECT_EQ(std::string(b.begin() + 81, b.end()), "raw12.log\noem7.log\n");
}

TEST(SetupFormat, RoundTripRestoresEveryKeptFieldAndLeavesTheClock) {
  const SetupValues saved = every_field();
  SetupValues loaded;
  loaded.clock_hour = 21;
  loaded.clock_year = 93;
  ASSERT_TRUE(parse_setup_file(setup_file_bytes(saved), loaded));
  // The comparison covers the clock fields too, so the expected value takes the two that were set
  // before the load.
  SetupValues expected = saved;
  expected.clock_hour = 21;
  expected.clock_year = 93;
  EXPECT_EQ(loaded, expected);
}

TEST(SetupFormat, ClockFieldsAreNotStored) {
  SetupValues a = every_field();
  SetupValues b = a;
  b.clock_hour = 12;
  b.clock_second = 59;
  b.clock_year = 124;
  EXPECT_EQ(setup_file_bytes(a), setup_file_bytes(b));
}

struct NamesCase {
  const char* legend;
  std::string text;  // the bytes after offset 81
  std::string raw, data;
};

TEST(SetupFormat, EachNameIsTheFirstWordOfItsLine) {
  const NamesCase cases[] = {
      {"both names", "raw3.log\noem3.log\n", "raw3.log", "oem3.log"},
      {"an empty raw log name stays empty", "\noem3.log\n", "", "oem3.log"},
      {"an empty data log name", "raw3.log\n\n", "raw3.log", ""},
      {"both empty", "\n\n", "", ""},
      {"the end of the file before the names", "", "", ""},
      {"no second line", "raw3.log\n", "raw3.log", ""},
      {"no final line feed", "raw3.log\noem3.log", "raw3.log", "oem3.log"},
      {"blanks and CR LF around the words", "  raw3.log  x\r\n\toem3.log\r\n", "raw3.log", "oem3.log"},
      {"a name over 14 characters is cut", "abcdefghijklmnopqrstuvwxyz\nshort\n", "abcdefghijklmn",
       "short"},
      {"a NUL ends the word", std::string("raw\0zz.log\noem.log\n", 18), "raw", "oem.log"},
      {"a third line is ignored", "a\nb\nc\n", "a", "b"},
  };
  for (const NamesCase& row : cases) {
    SCOPED_TRACE(row.legend);
    SetupValues v;
    // Old names are set first, so a row that expects an empty name proves that the parser clears
    // it and does not just leave it alone.
    v.raw_log_name = "old.raw";
    v.data_log_name = "old.dat";
    ASSERT_TRUE(parse_setup_file(with_names(setup_file_bytes(SetupValues{}), row.text), v));
    EXPECT_EQ(v.raw_log_name, row.raw);
    EXPECT_EQ(v.data_log_name, row.data);
  }
}

TEST(SetupFormat, AFileShorterThanTheLayoutChangesNothing) {
  const Bytes full = setup_file_bytes(every_field());
  // 40 bytes already hold both whole doubles and the ECEF values, yet none may be taken: a load is
  // all or nothing. 80 is one byte short of the layout.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{80}}) {
    SCOPED_TRACE(size);
    SetupValues v;
    v.rate_81 = 5;
    v.data_log_name = "keep.log";
    const SetupValues before = v;
    EXPECT_FALSE(parse_setup_file(std::span(full.data(), size), v));
    EXPECT_EQ(v, before);
  }
  SetupValues v;
  EXPECT_TRUE(parse_setup_file(std::span(full.data(), 81), v)) << "81 bytes and no names";
  EXPECT_EQ(v.rate_83, 300);
  EXPECT_EQ(v.raw_log_name, "");
}

TEST(SetupFormat, DamagedNumbersAreReadWithoutHarm) {
  Bytes b = setup_file_bytes(every_field());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Writes the lowest byte first, the reverse of the latitude check in the layout test.
  const auto put_double = [&b](std::size_t at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  };
  put_double(0, nan);
  put_double(8, -inf);
  b[32] = 'x';                 // hemisphere
  b[61] = 0xFF, b[62] = 0xFF;  // position format 65535
  // The low byte is enough, because the saved datum 7 left the high byte at 0.
  b[63] = 8;                   // datum past the table
  SetupValues v;
  ASSERT_TRUE(parse_setup_file(b, v));
  // Numbers that are not finite load as 0, while out-of-range table indexes are kept as read, so
  // code that uses those as an index must check them itself.
  EXPECT_EQ(v.init_latitude, 0.0);
  EXPECT_EQ(v.init_longitude, 0.0);
  EXPECT_EQ(v.init_hemisphere, "");
  EXPECT_EQ(v.position_format, 65535);  // kept; the screens show blanks for it
  EXPECT_EQ(v.map_datum, 8);
}

TEST(SetupFormat, HemisphereByteIsTheFirstLetterOrZero) {
  SetupValues v;
  EXPECT_EQ(setup_file_bytes(v)[32], 0);
  v.init_hemisphere = "N"s;
  EXPECT_EQ(setup_file_bytes(v)[32], 'N');
}

}  // namespace
}  // namespace qx::datadisp
