// The simulated receiver's behaviour: its fix sequence and sky, and every host command.
#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "commands.h"
#include "frame.h"
#include "message_decoder.h"
#include "test_support.h"
#include "utm.h"
#include "visibility.h"

namespace qx::rxsim {
namespace {

using testing::Collector;
using testing::demo_config;
using testing::run_seconds;

// Takes the frame by value so that the checksum goes into a private copy, then keeps just the
// first c.size bytes of its buffer, the form in which handle_command gets it.
Frame command(qx::CommandFrame c) {
  qx::append_checksum(c.span(), c.size - 2);
  return Frame(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
}

// Store 0 writes both the RAM and the NVRAM record, store 1 the RAM record alone. The flag 0x04
// allows dead reckoning; the great-circle test clears it to forbid that.
qx::SetupCommandFields setup_fields(std::uint8_t store, std::array<std::uint8_t, 4> rates) {
  qx::SetupCommandFields f;
  f.setup_store = store;
  f.rate_81 = rates[0];
  f.rate_82 = rates[1];
  f.rate_83 = rates[2];
  f.rate_84 = rates[3];
  f.pdop_cutoff = 1200;
  f.mask_angle = 10;
  f.flags = 0x04;
  return f;
}

// One state is carried through all the frames, so where a type occurs more than once the checks
// see the values of its last frame.
qx::ReceiverState decode_all(const std::vector<Frame>& frames) {
  qx::ReceiverState state;
  for (const Frame& f : frames) qx::decode_message(f, state);
  return state;
}

// The mode is sampled before each advance, so entry i is the mode i seconds after the start epoch:
// two seconds each in modes 0, 1 and 2, then mode 4. The decoded state is that of second 8, when
// the fix is already 3-D.
TEST(RxsimReceiver, FixSequenceProgressesFromSkySearchTo3dFixes) {
  Receiver r(demo_config());
  Collector c;
  std::vector<int> modes;
  r.advance(0, c.sink());
  for (int i = 0; i < 8; ++i) {
    modes.push_back(r.health().receiver_mode);
    EXPECT_EQ(r.health().no_first_fix, i < kNavigatingAfter) << "second " << i;
    r.advance(1000, c.sink());
  }
  EXPECT_EQ(modes, (std::vector<int>{0, 0, 1, 1, 2, 2, 4, 4}));
  const qx::ReceiverState s = decode_all(c.frames);
  EXPECT_EQ(s.position_fix.fix_older_5s, 0);
  EXPECT_EQ(s.position_fix.fix_2d, 0);
  EXPECT_GE(s.position_fix.fix_sat_count, 4);
  EXPECT_GT(s.position_fix.pdop, 0.9f);
  EXPECT_LT(s.position_fix.pdop, 12.0f);
  // Angles travel as whole units of 1e-7 degree: 37.752 becomes 377520000 and -122.5 becomes
  // -1225000000. The height is in metres.
  EXPECT_EQ(s.position_fix.position_a, 377520000);
  EXPECT_EQ(s.position_fix.position_b, -1225000000);
  EXPECT_EQ(s.position_fix.position_c, 10);
  EXPECT_EQ(s.time_date.time_from_receiver, 0);
  // The default rates 1, 1, 1, 5: nine epochs of 81..83; 84 at the whole five seconds only.
  EXPECT_EQ(c.of_type(0x81).size(), 9u);
  EXPECT_EQ(c.of_type(0x83).size(), 9u);
  EXPECT_EQ(c.of_type(0x84).size(), 2u);  // 18:00:00 and 18:00:05
}

TEST(RxsimReceiver, TrackedSatellitesAreTheAlmanacLibrarysVisibleList) {
  for (const char* time : {"2012-09-27T18:00:00Z", "2012-09-21T03:17:00Z", "2026-03-01T12:00:00Z"}) {
    SCOPED_TRACE(time);
    Receiver r(demo_config(time));
    Collector c;
    // Seven seconds take the receiver past its start-up modes, which end at second 6, so the
    // channels are filled.
    run_seconds(r, c, 7);
    // The expected list is worked out from the receiver's own orbits and current time, with the
    // start position and the 10 degree mask, so both sides describe the same instant.
    const auto visible = visible_satellites(
        r.orbits(), gps_time_from_utc(r.nav().utc_ms).seconds_since_epoch, 37.752, -122.5, 10.0);
    ASSERT_FALSE(visible.empty());
    const qx::TrackingStatus t = decode_all(c.frames).tracking_status;
    EXPECT_EQ(t.sats_above_mask, visible.size());
    EXPECT_EQ(t.almanac_flag_text, "AAAAAAAAAAAAAAAAAAAAAAA AAAAAAAA");  // PRN 24 has no page
    std::size_t on_channels = 0;
    for (const qx::ChannelStatus& ch : t.channel) {
      // PRN 0 marks a channel without a satellite.
      if (ch.prn == 0) continue;
      ++on_channels;
      const auto it = std::find_if(visible.begin(), visible.end(),
                                   [&](const VisibleSatellite& v) { return v.prn == ch.prn; });
      ASSERT_NE(it, visible.end()) << "PRN " << ch.prn << " is not visible";
      EXPECT_NEAR(ch.elevation, it->elevation_deg, 0.5);
      // Azimuths wrap at north, so the difference is folded into -180..180 before it is compared.
      // For 359.8 against 0.1: 359.7 + 540 = 899.7, which leaves 179.7 after fmod and -0.3 after
      // the subtraction.
      EXPECT_NEAR(std::fmod(ch.azimuth - it->azimuth_deg + 540.0, 360.0) - 180.0, 0.0, 0.71);
      EXPECT_EQ(ch.channel_state, 0x83);
    }
    // At most ten satellites get a channel; sats_above_mask still counts the ones left over.
    EXPECT_EQ(on_channels, std::min<std::size_t>(visible.size(), 10));
    EXPECT_EQ(t.sats_tracked, on_channels);
  }
}

// A rate is the number of seconds between messages of a type, and 0 turns the type off. Stores 1
// and 0 are tried in turn to show which records each one changes.
TEST(RxsimReceiver, SetupCommandRatesTakeEffect) {
  Receiver r(demo_config());
  Collector c;
  r.advance(0, c.sink());
  // Drops the start epoch's messages, so that what follows is the answer to the command alone.
  c.frames.clear();
  r.handle_command(command(qx::setup_command(setup_fields(1, {1, 0, 5, 0}))), c.sink());
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0], encode_announcement(0));  // RAM only: one record changed
  EXPECT_FALSE(r.health().nvram_setups);
  EXPECT_EQ(r.setup(0).rates, (std::array<std::uint8_t, 4>{1, 0, 5, 0}));
  EXPECT_EQ(r.setup(1), SetupRecord{});  // NVRAM untouched
  c.frames.clear();
  for (int i = 0; i < 20; ++i) r.advance(1000, c.sink());
  // Twenty epochs, 18:00:01 to 18:00:20: type 81 goes out in each, type 83 at the four whole
  // multiples of five seconds.
  EXPECT_EQ(c.of_type(0x81).size(), 20u);
  EXPECT_EQ(c.of_type(0x82).size(), 0u);
  EXPECT_EQ(c.of_type(0x83).size(), 4u);
  EXPECT_EQ(c.of_type(0x84).size(), 0u);

  c.frames.clear();
  // Store 0 changes both records, so two announcements are expected, RAM before NVRAM.
  r.handle_command(command(qx::setup_command(setup_fields(0, {0, 2, 0, 0}))), c.sink());
  EXPECT_EQ(c.frames, (std::vector<Frame>{encode_announcement(0), encode_announcement(1)}));
  EXPECT_EQ(r.setup(1).rates, (std::array<std::uint8_t, 4>{0, 2, 0, 0}));
}

TEST(RxsimReceiver, MessageRequestsAreAnswered) {
  Receiver r(demo_config());
  Collector c;
  run_seconds(r, c, 7);
  // Sets the type 81 rate to 3 in RAM while NVRAM keeps the factory 1, so that the two type 85
  // answers can be told apart below.
  r.handle_command(command(qx::setup_command(setup_fields(1, {3, 0, 0, 0}))), c.sink());
  struct Row {
    const char* legend;
    std::uint8_t type, sub_type;
    std::size_t total;  // 0 = no answer
  } rows[] = {
      {"85 sub-type 0, the RAM record", 0x85, 0, 24}, {"85 sub-type 1, the NVRAM record", 0x85, 1, 24},
      {"85 sub-type 2 names no record", 0x85, 2, 0},  {"81 in ECEF", 0x81, 0x40, 50},
      {"81 with bit 7 set", 0x81, 0x80, 0},            {"81 with units 5", 0x81, 0x05, 0},
      {"82", 0x82, 0, 16}, {"83", 0x83, 1, 74}, {"84", 0x84, 2, 24}, {"86", 0x86, 0, 1032},
      {"87 does not exist", 0x87, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    c.frames.clear();
    r.handle_command(command(qx::message_request(row.type, row.sub_type)), c.sink());
    if (row.total == 0) {
      EXPECT_TRUE(c.frames.empty());
      continue;
    }
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0].size(), row.total);
    EXPECT_EQ(c.frames[0][4], row.type);
    // A fresh state for each row keeps an earlier answer from satisfying the checks of a later
    // one.
    qx::ReceiverState s;
    qx::decode_message(c.frames[0], s);
    if (row.type == 0x85) {
      EXPECT_EQ(c.frames[0][5], row.sub_type);
      EXPECT_EQ(s.setup_record[row.sub_type].rate_81, row.sub_type == 0 ? 3 : 1);
    }
    // The one type 81 row that gets an answer asks for ECEF, so these values need no check of the
    // sub-type.
    if (row.type == 0x81) {
      // 37.752 N 122.5 W at 10 m: (-2713006.935, -4258567.856, 3883722.269) m.
      EXPECT_EQ(s.position_fix.output_format, 0x40);
      // The metres are cut towards zero, not rounded: -2713006.935 is sent as -2713006.
      EXPECT_EQ(s.position_fix.position_a, -2713006);
      EXPECT_EQ(s.position_fix.position_b, -4258567);
      EXPECT_EQ(s.position_fix.position_c, 3883722);
    }
  }
}

// Memory 0 keeps both setup records, 1 replaces the RAM record with the NVRAM one, and 2 returns
// both to the factory values. In each case the fix is lost and the mode sequence starts again.
TEST(RxsimReceiver, RestartInvalidatesAsAskedAndAnnouncesItself) {
  struct Row {
    std::uint8_t memory;
    std::vector<Frame> announced;
    bool ram_is_factory, nvram_is_factory, nvram_in_use;
  } rows[] = {
      {0, {encode_announcement(0)}, false, false, false},
      {1, {encode_announcement(0)}, false, false, true},  // RAM reloaded from NVRAM
      {2, {encode_announcement(0), encode_announcement(1)}, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int{row.memory});
    Receiver r(demo_config());
    Collector c;
    run_seconds(r, c, 7);
    // The order matters: store 0 fills both records with rates of 2, then store 1 changes RAM
    // alone. The two records now differ from each other and from the factory setup, so each
    // outcome in the table can be recognised.
    r.handle_command(command(qx::setup_command(setup_fields(0, {2, 2, 2, 2}))), c.sink());
    r.handle_command(command(qx::setup_command(setup_fields(1, {1, 0, 1, 0}))), c.sink());
    c.frames.clear();
    r.handle_command(command(qx::restart_command(row.memory)), c.sink());
    EXPECT_EQ(c.frames, row.announced);
    EXPECT_EQ(r.setup(0) == SetupRecord{}, row.ram_is_factory);
    EXPECT_EQ(r.setup(1) == SetupRecord{}, row.nvram_is_factory);
    EXPECT_EQ(r.health().nvram_setups, row.nvram_in_use);
    if (row.memory == 1) {
      EXPECT_EQ(r.setup(0), r.setup(1));
    }
    EXPECT_EQ(r.health().receiver_mode, kModeSkySearch);
    EXPECT_TRUE(r.health().no_first_fix);
    EXPECT_EQ(r.nav().pdop, 0.0);  // nothing of the old fix's quality is reported
    EXPECT_EQ(r.nav().error_estimate, 0);
    r.advance(1000, c.sink());
    EXPECT_EQ(r.health().receiver_mode, kModeSkySearch);
    // With no fix since the restart, the fix counts as old at once, without waiting twenty
    // seconds.
    EXPECT_TRUE(r.nav().fix_older_20s);
  }
  Receiver r(demo_config());
  Collector c;
  // Memory 3 is no valid choice: nothing is announced.
  r.handle_command(command(qx::restart_command(3)), c.sink());
  EXPECT_TRUE(c.frames.empty());
}

// The same place is given in each format and must come out as the same true position. The
// tolerances follow the resolution: 1e-7 degree units hold these angles exactly, while whole
// metres of ECEF or UTM can be off by about 1e-5 degree.
TEST(RxsimReceiver, PositionInitInEveryFormat) {
  const double lat = -33.9, lon = 151.2, h = 40.0;
  const UtmPosition u = utm_from_geodetic(lat, lon);
  struct Row {
    const char* legend;
    Frame frame;
    double tolerance_deg;
  } rows[] = {
      {"lat/lon, metres", command(qx::position_init_geodetic(0, -339000000, 1512000000, 40)), 1e-9},
      {"lat/lon, feet", command(qx::position_init_geodetic(1, -339000000, 1512000000, 131)), 1e-9},
      // (-4643975.121, 2553046.928, -3537267.658) m, worked independently.
      {"ECEF", command(qx::position_init_ecef(-4643975, 2553047, -3537268)), 1e-5},
      {"UTM", command(qx::position_init_utm(static_cast<std::uint32_t>(u.northing),
                                            static_cast<std::uint32_t>(u.easting), 40,
                                            static_cast<std::uint8_t>(u.zone), 0xFF)), 2e-5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.legend);
    Receiver r(demo_config());
    Collector c;
    r.handle_command(row.frame, c.sink());
    EXPECT_NEAR(r.truth().position.latitude_deg, lat, row.tolerance_deg);
    EXPECT_NEAR(r.truth().position.longitude_deg, lon, row.tolerance_deg);
    // One metre of slack covers the whole units of the commands: 131 feet is 39.93 m, not 40.
    EXPECT_NEAR(r.truth().position.height_m, h, 1.0);
  }
  // Out of range or not on the earth: ignored.
  Receiver r(demo_config());
  Collector c;
  // 910000000 is a latitude of 91 degrees, the ECEF point lies under 4 km from the earth's centre,
  // and UTM zones end at 60. The start latitude must still stand after all three.
  r.handle_command(command(qx::position_init_geodetic(0, 910000000, 0, 0)), c.sink());
  r.handle_command(command(qx::position_init_ecef(1000, 2000, 3000)), c.sink());
  r.handle_command(command(qx::position_init_utm(4500000, 500000, 0, 61, 0)), c.sink());
  EXPECT_DOUBLE_EQ(r.truth().position.latitude_deg, 37.752);
}

TEST(RxsimReceiver, TimeAndAltitudeCommands) {
  Receiver r(demo_config());
  Collector c;
  r.advance(0, c.sink());
  r.handle_command(command(qx::time_init(2026, 3, 1, 12, 0, 0)), c.sink());
  c.frames.clear();
  r.advance(1000, c.sink());
  qx::ReceiverState s = decode_all(c.frames);
  EXPECT_EQ(s.time_date.year, 2026);
  EXPECT_EQ(s.time_date.hour, 12);
  EXPECT_EQ(s.time_date.second, 1);
  // 2026-03-01 is a Sunday, the first day of the GPS week, so 12:00:01 UTC is second 43201; the 18
  // leap seconds between GPS time and UTC make it 43219.
  EXPECT_DOUBLE_EQ(s.position_fix.fix_tow, 43219.0);

  const std::int64_t before = r.utc_ms();
  r.handle_command(command(qx::time_init(2026, 4, 31, 0, 0, 0)), c.sink());  // no such day
  // GPS time begins in January 1980, so a date in 1979 is refused and the clock keeps running as
  // before.
  r.handle_command(command(qx::time_init(1979, 1, 1, 0, 0, 0)), c.sink());
  EXPECT_EQ(r.utc_ms(), before);

  // Heights may be negative: -101 feet times 0.3048 is -30.78 m.
  r.handle_command(command(qx::altitude_command(1, -101)), c.sink());  // feet
  EXPECT_NEAR(r.truth().position.height_m, -30.78, 0.01);
  r.handle_command(command(qx::altitude_command(2, 500)), c.sink());  // no such unit
  EXPECT_NEAR(r.truth().position.height_m, -30.78, 0.01);
  r.handle_command(command(qx::port2_baud_command(2)), c.sink());
  EXPECT_EQ(r.port2_baud_code(), 2);
}

TEST(RxsimReceiver, DamagedOrUnknownCommandsAreIgnored) {
  Receiver r(demo_config());
  Collector c;
  qx::SetupCommandFields bad = setup_fields(1, {9, 9, 9, 9});
  // One bad field voids the whole command: the rates of 9 must not reach the RAM record either.
  bad.position_format = 4;
  r.handle_command(command(qx::setup_command(bad)), c.sink());
  Frame truncated = command(qx::message_request(0x85, 0));
  // Cuts off the closing line feed, so the frame is one byte shorter than its length says.
  truncated.pop_back();
  r.handle_command(truncated, c.sink());
  r.handle_command(Frame{0x24, 0x24, 0x00, 0x04, 0x09, 0x00, 0x0D, 0x0A}, c.sink());
  EXPECT_TRUE(c.frames.empty());
  EXPECT_EQ(r.setup(0), SetupRecord{});
  // Still set because no RAM-only setup took effect; an accepted one would clear it.
  EXPECT_TRUE(r.health().nvram_setups);
}

TEST(RxsimReceiver, MovesAlongAGreatCircleAndDeadReckonsWithoutSatellites) {
  ReceiverConfig config = demo_config();
  config.speed_mps = 100.0;
  config.heading_deg = 90.0;
  // Starting on the equator and heading east, the great circle is the equator itself, so the
  // latitude must stay 0 and the heading 90.
  config.start = {0.0, 10.0, 0.0};
  Receiver r(config);
  Collector c;
  run_seconds(r, c, 10);
  // 1000 m east along the equator.
  EXPECT_NEAR(r.truth().position.longitude_deg, 10.0 + 1000.0 / 6371008.8 * 180.0 / std::numbers::pi, 1e-9);
  EXPECT_NEAR(r.truth().position.latitude_deg, 0.0, 1e-12);
  EXPECT_NEAR(r.truth().heading_deg, 90.0, 1e-9);
  EXPECT_EQ(r.health().receiver_mode, kMode3d);

  // A mask of 89 degrees hides every satellite: dead reckoning carries the fix on.
  qx::SetupCommandFields blocked = setup_fields(1, {1, 1, 1, 1});
  blocked.mask_angle = 89;
  r.handle_command(command(qx::setup_command(blocked)), c.sink());
  c.frames.clear();
  // The new mask shows at the next epoch, which is the first without a real fix.
  r.advance(1000, c.sink());
  EXPECT_EQ(r.health().receiver_mode, kMode3dDr);
  EXPECT_TRUE(r.nav().dr_fix);
  // The last real fix is now 1 s old; "older than 5 s" comes at 6 s, "older than 20 s" at 21 s.
  for (int age = 1; age <= 21; ++age) {
    SCOPED_TRACE(age);
    EXPECT_EQ(r.nav().fix_older_5s, age > 5);
    EXPECT_EQ(r.nav().fix_older_20s, age > 20);
    // Advancing after the checks keeps age in step with the receiver: the first pass looks at the
    // epoch already run above.
    r.advance(1000, c.sink());
  }
  EXPECT_TRUE(r.nav().dr_fix);
  // The dead-reckoned position follows the true motion and gathers no drift.
  EXPECT_NEAR(r.nav().longitude_deg, r.truth().position.longitude_deg, 1e-12);

  blocked.flags = 0;  // dead reckoning not allowed
  // The mask still hides the whole sky, so the cleared flag alone decides between dead reckoning
  // and kModeFewSats.
  r.handle_command(command(qx::setup_command(blocked)), c.sink());
  r.advance(1000, c.sink());
  EXPECT_EQ(r.health().receiver_mode, kModeFewSats);
  EXPECT_FALSE(r.nav().dr_fix);
}

TEST(RxsimReceiver, ASpeedTheSetupCannotCarryIsSaidOnceAndSentAsTheMost) {
  ReceiverConfig config = demo_config();
  config.factory_setup.velocity_units = 3;  // m/s: 2000 m/s fit
  config.speed_mps = 2000.0;
  config.heading_deg = 90.0;
  std::vector<std::string> notices;
  config.notice = [&](const std::string& text) { notices.push_back(text); };
  Receiver r(config);
  Collector c;
  run_seconds(r, c, kNavigatingAfter + 2);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(decode_all(c.of_type(0x81)).position_fix.velocity_a, 20000);

  qx::SetupCommandFields kmh = setup_fields(1, {1, 1, 1, 5});
  kmh.velocity_units = 0;  // 7200 km/h
  r.handle_command(command(qx::setup_command(kmh)), c.sink());
  c.frames.clear();
  run_seconds(r, c, 3);
  ASSERT_EQ(notices.size(), 1u) << "once, not every epoch";
  EXPECT_NE(notices[0].find("3276.7 km/h"), std::string::npos) << notices[0];
  EXPECT_EQ(decode_all(c.of_type(0x81)).position_fix.velocity_a, 32767);

  qx::SetupCommandFields ned = kmh;  // north/east/down: east 7200 km/h
  ned.velocity_format = 1;
  r.handle_command(command(qx::setup_command(ned)), c.sink());
  c.frames.clear();
  run_seconds(r, c, 2);
  EXPECT_EQ(notices.size(), 2u) << "said again after the next setup command";
  const qx::PositionFix p = decode_all(c.of_type(0x81)).position_fix;
  EXPECT_EQ(qx::velocity_signed(p.velocity_b), 32767);
  EXPECT_LT(std::abs(qx::velocity_signed(p.velocity_a)), 32767);

  qx::SetupCommandFields mps = setup_fields(1, {1, 1, 1, 5});
  mps.velocity_units = 3;
  r.handle_command(command(qx::setup_command(mps)), c.sink());
  run_seconds(r, c, 2);  // the setup's m/s carry it again
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_TRUE(velocity_fits(910.2, 0.0, 0x00));
  EXPECT_FALSE(velocity_fits(910.3, 0.0, 0x00));
  EXPECT_TRUE(velocity_fits(1200.0, 45.0, 0x10)) << "each component under 3276.7 km/h";
  EXPECT_FALSE(velocity_fits(1200.0, 0.0, 0x10));
}

}  // namespace
}  // namespace qx::rxsim
