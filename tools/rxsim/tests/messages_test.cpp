// rxsim's frames as the hosts read them: they pass the monitor's frame reader and the raw-log
// walk, and decode_message turns them back into the values rxsim holds.
#include "messages.h"

#include <cmath>

#include <gtest/gtest.h>

#include "frame.h"
#include "frame_reader.h"
#include "log_frame_scanner.h"
#include "message_decoder.h"
#include "test_support.h"
#include "utm.h"

namespace qx::rxsim {
namespace {

// Feeds the frame byte by byte; true when the reader completes exactly this frame at its end.
bool passes_frame_reader(const Frame& f) {
  // Each byte before the last must answer `more`, so a reader that ends the frame early or rejects
  // a byte fails at once, and only the verdict on the last byte decides. An empty frame never
  // enters the loop and returns false.
  qx::FrameReader reader;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const auto verdict = reader.feed(f[i]);
    if (i + 1 < f.size() && verdict != qx::FrameReader::Feed::more) return false;
    if (i + 1 == f.size()) return verdict == qx::FrameReader::Feed::frame;
  }
  return false;
}

// Supplies the whole frame in one piece. The first next() must give back something of the same
// length and the second must give nothing, so a frame that is split in two or leaves another frame
// behind it fails.
bool passes_log_walker(const Frame& f) {
  qx::LogFrameWalker walker;
  walker.supply(f);
  const auto got = walker.next();
  return got && got->size() == f.size() && !walker.next();
}

// Starts from a fresh ReceiverState on each call, so no value from an earlier message can satisfy
// an expectation. A test whose result depends on earlier state has to build the state itself, as
// the message 85 test does.
qx::ReceiverState decode(const Frame& f) {
  qx::ReceiverState state;
  qx::decode_message(f, state);
  return state;
}

// The shared input of the message 81 and 82 tests. The expected integers below are worked out from
// these exact numbers, so a change here means recomputing them. The southern latitude makes the
// sign of the coordinates matter, and 12.5 m/s at 30 degrees gives unequal north and east parts.
NavSolution sample_nav() {
  NavSolution nav;
  nav.utc_ms = *parse_iso8601_utc("2026-03-01T12:00:00Z");
  nav.gps = gps_time_from_utc(nav.utc_ms);
  nav.latitude_deg = -33.8688123;
  nav.longitude_deg = 151.2092987;
  nav.altitude_m = 58.9;
  nav.speed_mps = 12.5;
  nav.heading_deg = 30.0;
  nav.declination_deg = 12.5;
  nav.fix_older_5s = false;
  nav.fix_older_20s = false;
  nav.fix_2d = true;
  nav.pdop = 1.87;
  nav.hdop = 1.02;
  nav.vdop = 1.55;
  nav.error_estimate = 9;
  nav.fix_sat_count = 3;
  nav.fix_sat_prn = {5, 17, 30};
  return nav;
}

TEST(RxsimMessages, Msg81PositionFormatsDecodeToTheGeodesyValues) {
  const NavSolution nav = sample_nav();
  const UtmPosition utm = utm_from_geodetic(nav.latitude_deg, nav.longitude_deg);
  for (std::uint8_t position_format = 0; position_format < 4; ++position_format) {
    SCOPED_TRACE(int{position_format});
    // Position format goes in bits 5 and 6 and the units code 3 (m/s) in the low bits; format 2,
    // for example, gives 0x43. Velocity stays speed and heading because bit 4 is clear.
    const auto output_format = static_cast<std::uint8_t>(position_format << 5 | 3);
    const Frame f = encode_msg81(nav, output_format, false);
    ASSERT_EQ(f.size(), kMsg81Total);
    EXPECT_TRUE(passes_frame_reader(f));
    EXPECT_TRUE(passes_log_walker(f));
    const qx::PositionFix p = decode(f).position_fix;
    EXPECT_EQ(p.output_format, output_format);
    // 1 March 2026 is a Sunday, the first day of the GPS week, so noon UTC is 43200 s into it; GPS
    // time runs 18 leap seconds ahead of UTC, giving 43218.
    EXPECT_DOUBLE_EQ(p.fix_tow, 43218.0);
    EXPECT_EQ(p.fix_2d, 1);
    EXPECT_EQ(p.fix_older_5s, 0);
    switch (position_format) {
      case 0:
      case 1:
        // Latitude and longitude travel as integers of 1e-7 degree in both the metre and the foot
        // format; only the altitude changes unit between the two. It is cut, not rounded: 58.9 m
        // gives 58.
        EXPECT_EQ(p.position_a, -338688123);
        EXPECT_EQ(p.position_b, 1512092987);
        EXPECT_EQ(p.position_c, position_format == 0 ? 58 : 193);  // 58.9 m = 193.24 ft
        break;
      case 2:
        // WGS-84 worked independently: (-4646093.408, 2553229.635, -3534406.345) m, cut
        // toward zero.
        EXPECT_EQ(p.position_a, -4646093);
        EXPECT_EQ(p.position_b, 2553229);
        EXPECT_EQ(p.position_c, -3534406);
        break;
      default:
        // The grid values are compared with utm_from_geodetic for the same point, northing first
        // and easting second. Longitude 151.2 lies in the 6-degree zone from 150 to 156, which is
        // zone 56.
        EXPECT_EQ(p.position_a, utm.northing);
        EXPECT_EQ(p.position_b, utm.easting);
        EXPECT_EQ(p.utm_altitude, 58);
        EXPECT_EQ(p.utm_zone, 56);
        EXPECT_NE(p.utm_south, 0);
        break;
    }
    EXPECT_FLOAT_EQ(p.pdop, 1.87f);
    EXPECT_FLOAT_EQ(p.vdop, 1.55f);
    EXPECT_EQ(p.error_estimate, 9);
    EXPECT_EQ(p.fix_sat_count, 3);
    EXPECT_EQ(p.fix_sat_prn[1], 17);
  }
}

// Speeds are carried in tenths of the unit and headings in hundredths of a degree, both rounded to
// nearest, unlike the positions, which are cut: 27.96 mph is 279.6 tenths and is sent as 280. Each
// row's format has the units in its low four bits, and 0x10 selects north/east/down.
TEST(RxsimMessages, Msg81VelocityFormatsAndUnits) {
  NavSolution nav = sample_nav();
  struct Row {
    const char* legend;
    std::uint8_t format;
    bool magnetic;
    std::uint16_t a, b;
    std::int16_t c;
  } rows[] = {
      {"km/h, true heading", 0x00, false, 450, 3000, 0},          // 12.5 m/s = 45 km/h
      {"mph", 0x01, false, 280, 3000, 0},                          // 27.96 mph
      {"knots", 0x02, false, 243, 3000, 0},                        // 24.30 kn
      {"m/s, magnetic heading", 0x03, true, 125, 1750, 0},         // 30 - 12.5 degrees
      {"ft/s", 0x04, false, 410, 3000, 0},                         // 41.01 ft/s
      {"north/east/down m/s", 0x13, false, 108, 62, 0},            // 10.83 N, 6.2499.. E
      {"north/east/down km/h", 0x10, false, 390, 225, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    const qx::PositionFix p = decode(encode_msg81(nav, row.format, row.magnetic)).position_fix;
    EXPECT_EQ(p.velocity_a, row.a);
    EXPECT_EQ(p.velocity_b, row.b);
    EXPECT_EQ(p.velocity_c, row.c);
  }
  nav.heading_deg = 200.0;  // south-west: both components negative
  // At 200 degrees the parts are -11.746 m/s north and -4.275 m/s east, rounded to -117 and -43
  // tenths. The decoded fields are unsigned, so velocity_signed has to recover the sign before the
  // comparison.
  const qx::PositionFix p = decode(encode_msg81(nav, 0x13, false)).position_fix;
  EXPECT_EQ(qx::velocity_signed(p.velocity_a), -117);
  EXPECT_EQ(qx::velocity_signed(p.velocity_b), -43);
  nav.heading_deg = 5.0;  // magnetic heading wraps below zero
  // 5 - 12.5 is -7.5 degrees, which has to come out as 352.5.
  EXPECT_EQ(decode(encode_msg81(nav, 0x03, true)).position_fix.velocity_b, 35250);
  // A heading that rounds up to 360.00 is sent as 0; just below it stays 359.99.
  nav.heading_deg = 359.996;
  // 35999.6 hundredths round to 36000, which must become 0, since a heading stays below 360.
  // Wrapping before the rounding alone would let 36000 through.
  EXPECT_EQ(decode(encode_msg81(nav, 0x03, false)).position_fix.velocity_b, 0);
  nav.heading_deg = 359.994;
  EXPECT_EQ(decode(encode_msg81(nav, 0x03, false)).position_fix.velocity_b, 35999);
  nav.heading_deg = 12.5 - 0.004;  // magnetic: 359.996 after the declination
  EXPECT_EQ(decode(encode_msg81(nav, 0x03, true)).position_fix.velocity_b, 0);
}

TEST(RxsimMessages, Msg82UtcOrLocalTime) {
  NavSolution nav = sample_nav();
  // Early in the morning on the first of a month, so that the local offset used further down moves
  // the hour, the day and the month together.
  nav.utc_ms = *parse_iso8601_utc("2026-03-01T02:30:15Z");
  SetupRecord setup;
  Frame f = encode_msg82(nav, setup, false);
  ASSERT_EQ(f.size(), kMsg82Total);
  EXPECT_TRUE(passes_frame_reader(f));
  EXPECT_TRUE(passes_log_walker(f));
  qx::TimeDate t = decode(f).time_date;
  EXPECT_EQ(t.time_kind, 1);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 2);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 15);
  EXPECT_EQ(t.time_from_receiver, 0);
  EXPECT_EQ(t.no_utc_correction, 0);

  // The offset counts quarter hours, so -20 is five hours back: 02:30 on 1 March becomes 21:30 on
  // 28 February, 2026 not being a leap year. Only the flag makes the offset count, and the kind
  // changes from 1 to 2.
  setup.flags |= 0x02;       // local time
  setup.local_offset = -20;  // -5 h: back into February
  t = decode(encode_msg82(nav, setup, true)).time_date;
  EXPECT_EQ(t.time_kind, 2);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.hour, 21);
  // The last argument of encode_msg82 drives both of these fields: false left them 0 above, true
  // sets them together.
  EXPECT_EQ(t.time_from_receiver, 1);
  EXPECT_EQ(t.no_utc_correction, 1);
}

TEST(RxsimMessages, Msg83And84DecodeFieldForField) {
  Tracking tr;
  // Only the top and bottom bits are set, which stand for PRN 1 and PRN 32. The decoded text must
  // therefore start and end with an A, with 30 blanks between, and a reversed bit order alone
  // would not show here.
  tr.almanac_flags = 0x80000001u;
  tr.sats_above_mask = 9;
  tr.sats_tracked = 8;
  // First and last channel are filled and the rest left idle, so a wrong channel stride would
  // displace the second set. State 0x83 is tracking with the ephemeris bit. Azimuth 255 is the
  // largest unit and decodes to 255 x 1.4 = 357 degrees.
  tr.channel[0] = {0x83, 17, 120, 60, 255, 4};
  tr.channel[9] = {0x02, 3, 70, 10, 1, 9};
  Frame f = encode_msg83(tr);
  ASSERT_EQ(f.size(), kMsg83Total);
  EXPECT_TRUE(passes_frame_reader(f));
  EXPECT_TRUE(passes_log_walker(f));
  const qx::TrackingStatus t = decode(f).tracking_status;
  EXPECT_EQ(t.almanac_flag_text, "A                              A");
  EXPECT_EQ(t.sats_above_mask, 9);
  EXPECT_EQ(t.sats_tracked, 8);
  EXPECT_EQ(t.channel[0].channel_state, 0x83);
  EXPECT_EQ(t.channel[0].prn, 17);
  EXPECT_EQ(t.channel[0].signal, 120);
  EXPECT_EQ(t.channel[0].elevation, 60);
  EXPECT_FLOAT_EQ(t.channel[0].azimuth, 357.0f);
  EXPECT_EQ(t.channel[0].accuracy, 4);
  EXPECT_EQ(t.channel[9].prn, 3);
  EXPECT_FLOAT_EQ(t.channel[9].azimuth, 1.4f);

  Health h;
  h.almanac_age = 3;
  h.receiver_mode = kMode3d;
  h.no_first_fix = false;
  h.nvram_setups = true;
  // Negative, to show that the sign survives the 16-bit field.
  h.tcxo_offset = -42;
  f = encode_msg84(h);
  ASSERT_EQ(f.size(), kMsg84Total);
  EXPECT_TRUE(passes_frame_reader(f));
  EXPECT_TRUE(passes_log_walker(f));
  const qx::ReceiverHealth d = decode(f).receiver_health;
  EXPECT_EQ(d.sw_version_major, 2);
  EXPECT_EQ(d.sw_version_minor, 4);
  EXPECT_EQ(d.almanac_age, 3);
  EXPECT_EQ(d.receiver_mode, 4);
  EXPECT_EQ(d.no_first_fix, 0);
  EXPECT_EQ(d.nvram_setups, 1);
  EXPECT_EQ(d.watchdog_fired, 0);
  EXPECT_EQ(d.tcxo_offset, -42);
}

TEST(RxsimMessages, Msg85CarriesTheRecordAndSetsTheRedrawTrigger) {
  SetupRecord r;
  r.rates = {1, 0, 5, 0};
  r.pdop_cutoff = 850;
  r.mask_angle = 15;
  r.min_signal = 40;
  r.local_offset = -22;
  r.position_format = 3;
  r.map_datum = 5;
  r.velocity_format = 1;
  r.velocity_units = 2;
  r.nav_mode = 2;
  // Bits 0, 1 and 3: magnetic heading, local time and forced altitude on, dead reckoning off. The
  // mix shows that each flag is decoded from its own bit.
  r.flags = 0x0B;
  const Frame f = encode_msg85(1, r);
  ASSERT_EQ(f.size(), kMsg85Total);
  EXPECT_TRUE(passes_frame_reader(f));
  EXPECT_TRUE(passes_log_walker(f));
  qx::ReceiverState state;
  // Must be set before decoding: the redraw expected at the end concerns record 1 arriving while
  // the state says the NVRAM setups are in use.
  state.receiver_health.nvram_setups = 1;
  qx::decode_message(f, state);
  const qx::SetupRecord& d = state.setup_record[1];
  EXPECT_EQ(d.rate_81, 1);
  EXPECT_EQ(d.rate_82, 0);
  EXPECT_EQ(d.rate_83, 5);
  EXPECT_FLOAT_EQ(d.pdop_cutoff, 8.5f);
  EXPECT_EQ(d.mask_angle, 15);
  EXPECT_EQ(d.min_signal, 40);
  EXPECT_FLOAT_EQ(d.local_offset, -5.5f);
  EXPECT_EQ(d.position_format, 3);
  EXPECT_EQ(d.map_datum, 5);
  EXPECT_EQ(d.velocity_format, 1);
  EXPECT_EQ(d.velocity_units, 2);
  EXPECT_EQ(d.nav_mode, 2);
  EXPECT_EQ(d.magnetic_heading, 1);
  EXPECT_EQ(d.local_time, 1);
  EXPECT_EQ(d.dead_reckoning, 0);
  EXPECT_EQ(d.force_altitude, 1);
  EXPECT_EQ(state.redraw_trigger, qx::MessageFlag::msg81);
  // And the record survives our own round trip.
  EXPECT_EQ(read_setup_record(std::span<const std::uint8_t, kSetupRecordSize>(&f[6], kSetupRecordSize)), r);
}

TEST(RxsimMessages, Msg86AndTheAnnouncement) {
  AlmanacFrame almanac = testing::sample_almanac();
  almanac[5] = 0x42;  // whatever the file held, the receiver sends 0x00 there
  const Frame f = encode_msg86(almanac);
  ASSERT_EQ(f.size(), kMsg86Total);
  EXPECT_EQ(f[5], 0x00);
  EXPECT_TRUE(passes_frame_reader(f));
  EXPECT_TRUE(passes_log_walker(f));
  // The 1024 bytes from 6 to 1029 must pass through unchanged; only the header is rxsim's own.
  EXPECT_TRUE(std::equal(f.begin() + 6, f.begin() + 1030, almanac.begin() + 6));

  // The seventh byte equals the XOR of the six before it: the two 0x24 cancel, and 0x04 ^ 0x01 ^
  // 0x01 is 0x04. With the record number 0 it is 0x05.
  EXPECT_EQ(encode_announcement(1), (Frame{0x24, 0x24, 0x00, 0x04, 0x01, 0x01, 0x04, 0x0A}));
  EXPECT_EQ(encode_announcement(0), (Frame{0x24, 0x24, 0x00, 0x04, 0x01, 0x00, 0x05, 0x0A}));
  EXPECT_TRUE(passes_frame_reader(encode_announcement(0)));
}

TEST(RxsimMessages, Msg81SaturatesRatherThanWraps) {
  NavSolution nav = sample_nav();
  nav.speed_mps = 3000.0;  // 10800 km/h = 108000 tenths: beyond 16 bits
  nav.altitude_m = 1e12;
  // Wrapped to 16 bits, 108000 would read as 42464, a plausible but false speed. The limit is
  // 32767 and not 65535 because the same field holds signed components in the north/east/down
  // format; the altitude stops at the largest signed 32-bit value.
  const qx::PositionFix p = decode(encode_msg81(nav, 0x00, false)).position_fix;
  EXPECT_EQ(p.velocity_a, 32767);  // the most a velocity field carries: 3276.7
  EXPECT_EQ(p.position_c, 2147483647);
}

}  // namespace
}  // namespace qx::rxsim
