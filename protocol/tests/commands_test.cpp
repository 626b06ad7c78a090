/*
 * Checks the command encoders, the number conversions that feed them, and the checksum and write
 * step, all against a fake port. Expected frames are spelled out byte by byte, so a change of
 * layout, byte order or rounding shows as a wrong byte. Whole frames go through one helper that
 * sends them and returns what the port received, while the conversions are called directly with
 * values around their limits. Two conversion styles are kept apart: rounding halves away from zero
 * and truncating toward zero.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fake_serial_port.h"
#include "frame.h"
#include "port_io.h"

namespace qx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the frame by value because send_command writes the checksum into it. The caller's frame
// keeps its zero there, which the last check in WorkedFramesByteForByte relies on.
Bytes sent_bytes(CommandFrame frame) {
  FakeSerialPort port;
  EXPECT_EQ(send_command(port, frame), frame.size);
  return port.sent();
}

// Inputs of the SetupCommand row. The cutoff 12 becomes 1200 and is sent as 04 B0, the offset of
// -4 quarter hours goes out as FC, and setting only the third flag gives 04. Fields not set here
// are sent as zero.
SetupCommandFields worked_setup() {
  SetupCommandFields f;
  f.setup_store = 0;
  f.rate_81 = 1;
  f.rate_82 = 1;
  f.rate_83 = 5;
  f.rate_84 = 0;
  f.pdop_cutoff = pdop_cutoff_wire(12);
  f.mask_angle = 10;
  f.local_offset = -4;
  f.velocity_units = 3;
  f.flags = setup_flags_byte(0, 0, 1, 0, 0);
  return f;
}

// The worked frames, built with cdu's value rules where the values are typed numbers.
TEST(Commands, WorkedFramesByteForByte) {
  struct Case {
    std::string legend;
    CommandFrame frame;
    Bytes expected;
  };
  // The two bytes after the '$' pair hold the total minus 4, high byte first: 4 for an eight-byte
  // frame, 0x14 = 20 for the 24-byte setup frame. For the request with sub-type 0 the checksum is
  // 06 ^ 02 ^ 85 = 81; sub-type 1 flips the lowest bit and gives 80.
  const Case cases[] = {
      {"Port2BaudCommand 9600", port2_baud_command(1),
       {0x24, 0x24, 0x00, 0x04, 0x07, 0x01, 0x02, 0x0A}},
      {"RestartCommand RAM and NVRAM", restart_command(2),
       {0x24, 0x24, 0x00, 0x04, 0x06, 0x02, 0x00, 0x0A}},
      {"MessageRequest 85 sub-type 0", message_request(0x85, 0),
       {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x00, 0x81, 0x0A}},
      {"MessageRequest 85 sub-type 1", message_request(0x85, 1),
       {0x24, 0x24, 0x00, 0x06, 0x02, 0x00, 0x85, 0x01, 0x80, 0x0A}},
      {"AltitudeCommand -101 feet", altitude_command(1, round_half_away_s16(-101)),
       {0x24, 0x24, 0x00, 0x06, 0x05, 0x01, 0xFF, 0x9B, 0x66, 0x0A}},
      {"TimeInit 1993-07-04 12:30:15", time_init(1993, 7, 4, 12, 30, 15),
       {0x24, 0x24, 0x00, 0x0C, 0x04, 0x00, 0x07, 0xC9, 0x07, 0x04, 0x0C, 0x1E, 0x0F, 0x00, 0xD8,
        0x0A}},
      {"PositionInit format 0, cdu rounding",
       position_init_geodetic(0, degrees_to_wire_rounded(10.00000006),
                              degrees_to_wire_rounded(-180.0), round_half_away_s32(100.5)),
       {0x24, 0x24, 0x00, 0x10, 0x03, 0x00, 0x05, 0xF5, 0xE1, 0x01, 0x94, 0xB6, 0x2E, 0x00, 0x00,
        0x00, 0x00, 0x65, 0x6A, 0x0A}},
      {"PositionInit format 3, south",
       position_init_utm(truncate_u32(4500000), truncate_u32(500000), round_half_away_s16(-5), 31,
                         hemisphere_byte('S')),
       {0x24, 0x24, 0x00, 0x10, 0x03, 0x03, 0x00, 0x44, 0xAA, 0x20, 0x00, 0x07, 0xA1, 0x20, 0xFF,
        0xFB, 0x1F, 0xFF, 0xBC, 0x0A}},
      {"SetupCommand", setup_command(worked_setup()),
       {0x24, 0x24, 0x00, 0x14, 0x01, 0x00, 0x01, 0x01, 0x05, 0x00, 0x04, 0xB0, 0x0A, 0x00, 0x00,
        0xFC, 0x00, 0x00, 0x00, 0x03, 0x00, 0x04, 0x55, 0x0A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const Bytes sent = sent_bytes(c.frame);
    EXPECT_EQ(sent, c.expected);
    // The checksum is the XOR of bytes 2 .. T - 3 as well: the '$' bytes cancel.
    EXPECT_EQ(frame_checksum(sent), sent.at(sent.size() - 2));
    // Encoders leave the checksum to send_command.
    EXPECT_EQ(c.frame.bytes[c.frame.size - 2], 0);
  }
}

TEST(Commands, EncoderFieldsBeyondTheWorkedFrames) {
  SetupCommandFields f;
  f.pdop_cutoff = pdop_cutoff_wire(255);
  f.local_offset = -96;
  f.flags = setup_flags_byte(1, 1, 1, 1, 1);
  const Bytes setup = sent_bytes(setup_command(f));
  EXPECT_EQ(setup[10], 0x63);  // 25500
  EXPECT_EQ(setup[11], 0x9C);
  // -96 quarter hours is -24 hours; as a two's complement byte it is 256 - 96 = 160 = 0xA0.
  EXPECT_EQ(setup[15], 0xA0);
  // All five flags set fill bits 0 to 4: 1 + 2 + 4 + 8 + 16 = 31.
  EXPECT_EQ(setup[21], 0x1F);

  const Bytes north = sent_bytes(position_init_utm(1, 2, 3, 4, hemisphere_byte('N')));
  EXPECT_EQ(north[17], 0x00);
  const Bytes ecef = sent_bytes(position_init_ecef(-1, 2, -3));
  EXPECT_EQ(ecef[5], 2);
  // The three coordinates fill bytes 6 to 17 as signed 32-bit values, high byte first; the range
  // ends just before the checksum at byte 18.
  EXPECT_EQ(Bytes(ecef.begin() + 6, ecef.begin() + 18),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFD}));
}

TEST(Commands, DatadispLetterRules) {
  EXPECT_EQ(hemisphere_byte('S'), 0xFF);
  EXPECT_EQ(hemisphere_byte('N'), 0x00);
  EXPECT_EQ(hemisphere_byte('s'), 0x00) << "anything but 'S' leaves 0";
  EXPECT_EQ(altitude_unit_from_letter('F'), 1);
  EXPECT_EQ(altitude_unit_from_letter('f'), 1);
  EXPECT_EQ(altitude_unit_from_letter('M'), 0);
  EXPECT_EQ(altitude_unit_from_letter('m'), 0);
  EXPECT_EQ(altitude_unit_from_letter('X'), 0);
  // The omitted fifth argument counts as 0, so the byte is 1 + 4 + 8 = 13.
  EXPECT_EQ(setup_flags_byte(1, 0, 1, 1), 0x0D) << "datadisp: heading filter bit 4 clear";
}

// Converting a NaN or an out-of-range double straight to an integer is undefined in C++, so these
// functions must settle such values themselves: the nearest limit for numbers and infinities, 0
// for NaN.
TEST(Commands, RoundingAndTruncationRules) {
  struct Case {
    std::string legend;
    double value;
    std::int32_t rounded, truncated;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"100.5", 100.5, 101, 100},
      {"-100.5", -100.5, -101, -100},
      {"-0.5", -0.5, -1, 0},
      {"0.49", 0.49, 0, 0},
      {"2.7", 2.7, 3, 2},
      {"negative zero", -0.0, 0, 0},
      {"largest", 2147483647.0, 2147483647, 2147483647},
      {"rounds past the largest", 2147483646.5, 2147483647, 2147483646},
      {"just past the largest", 2147483647.5, 2147483647, 2147483647},
      {"smallest", -2147483648.0, -2147483647 - 1, -2147483647 - 1},
      {"just below the smallest", -2147483648.9, -2147483647 - 1, -2147483647 - 1},
      {"far too big", 1e300, 2147483647, 2147483647},
      {"far too small", -1e300, -2147483647 - 1, -2147483647 - 1},
      {"+inf", inf, 2147483647, 2147483647},
      {"-inf", -inf, -2147483647 - 1, -2147483647 - 1},
      {"NaN", nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(round_half_away_s32(c.value), c.rounded);
    EXPECT_EQ(truncate_s32(c.value), c.truncated);
  }
}

// Rounding or truncation comes first and the limit applies to its result: 32767.5 would round to
// 32768 and is held at 32767, while -32768.9 truncates to -32768 and fits.
TEST(Commands, NarrowerTargetsSaturate) {
  EXPECT_EQ(round_half_away_s16(32767.4), 32767);
  EXPECT_EQ(round_half_away_s16(32767.5), 32767);
  EXPECT_EQ(round_half_away_s16(-40000), -32768);
  EXPECT_EQ(truncate_s16(-32768.9), -32768);
  EXPECT_EQ(truncate_s16(1e9), 32767);
  EXPECT_EQ(truncate_u16(65535.9), 65535);
  EXPECT_EQ(truncate_u16(-0.9), 0);
  EXPECT_EQ(truncate_u16(-5), 0);
  EXPECT_EQ(truncate_u32(4294967295.5), 4294967295u);
  EXPECT_EQ(truncate_u32(-1e10), 0u);
  EXPECT_EQ(truncate_u32(std::nan("")), 0u);
  EXPECT_EQ(truncate_s8(-96.7), -96);
  EXPECT_EQ(truncate_s8(-200), -128);
  EXPECT_EQ(truncate_u8(255.9), 255);
  EXPECT_EQ(truncate_u8(256), 255);
  // The fraction is dropped before scaling by 100, so 12.9 gives 1200 and not 1290. 1000 would
  // scale to 100000 and is held at 65535.
  EXPECT_EQ(pdop_cutoff_wire(12.9), 1200);
  EXPECT_EQ(pdop_cutoff_wire(1000), 65535);
  EXPECT_EQ(pdop_cutoff_wire(std::nan("")), 0);
}

TEST(Commands, LatitudeScalingOfTheTwoPrograms) {
  // A scaled value ending in exactly .5 of the last unit: cdu rounds away, datadisp truncates.
  EXPECT_EQ(degrees_to_wire_rounded(-0.00000005), -1);
  EXPECT_EQ(degrees_to_wire_truncated(-0.00000005), 0);
  EXPECT_EQ(degrees_to_wire_rounded(10.00000006), 100000001);
  EXPECT_EQ(degrees_to_wire_truncated(10.00000006), 100000000);
  // Seven decimals are exactly what the wire unit can hold, so even truncation must not lose the
  // last digit to floating-point error.
  EXPECT_EQ(degrees_to_wire_truncated(-27.5852249), -275852249);
  // An unchecked typed longitude saturates instead of wrapping.
  EXPECT_EQ(degrees_to_wire_rounded(500.0), 2147483647);
  // -500 degrees scales to -5,000,000,000, below the smallest 32-bit value, so that limit is the
  // result.
  EXPECT_EQ(degrees_to_wire_truncated(-500.0), -2147483647 - 1);
}

TEST(Commands, HostCommandTotalsAreThoseOfTheEncodersAndNoneForOtherTypes) {
  // One frame from each encoder; byte 4 is the type that the length lookup is asked about.
  const CommandFrame frames[] = {setup_command({}),          message_request(0x85, 0),
                                 position_init_ecef(0, 0, 0), time_init(1993, 7, 4, 0, 0, 0),
                                 altitude_command(0, 0),      restart_command(0),
                                 port2_baud_command(1)};
  for (const CommandFrame& frame : frames) {
    // The int conversion makes a failure print the type as a number, since a uint8_t would print
    // as a character.
    EXPECT_EQ(host_command_total(frame.bytes[4]), frame.size) << int{frame.bytes[4]};
  }
  for (const std::uint8_t type : {0x00, 0x08, 0x81, 0x86, 0xFF}) {
    EXPECT_EQ(host_command_total(type), 0U) << int{type};
  }
}

TEST(Commands, SendCommandReportsAShortWrite) {
  FakeSerialPort port;
  CommandFrame frame = restart_command(1);
  // The fake port accepts three bytes of the next write and then reports EIO, so the count
  // returned is less than the frame's size.
  port.limit_next_write(3, EIO);
  EXPECT_EQ(send_command(port, frame), 3u);
  EXPECT_EQ(port.last_error(), EIO);
  EXPECT_EQ(port.sent(), (Bytes{0x24, 0x24, 0x00}));
  EXPECT_EQ(frame.bytes[6], 0x03) << "the checksum is stored in the frame";
}

}  // namespace
}  // namespace qx
