/*
 * Checks the path that the schedule computation depends on: load_orbits finds an almanac frame in
 * a byte sequence and turns its pages into orbit records, and satellite_position gives an
 * earth-fixed point for such a record and a time. The records hold values worked out in advance,
 * such as the mean motion and the sine and cosine of the argument of perigee. Positions are
 * compared with the iterative solution in kepler_reference.h, which takes its input from the page
 * decoder instead.
 */
#include "orbits.h"

#include <cmath>

#include <gtest/gtest.h>

#include "almanac_fixture.h"
#include "frame.h"
#include "kepler_reference.h"

namespace qx {
namespace {

using test::almanac_frame;
using test::no_valid_pages;
using test::plausible_page;

TEST(LoadOrbits, DecodesTheScheduleFields) {
  auto raw = no_valid_pages();
  raw[9] = plausible_page();
  raw[9].week = 0xFFFF;               // unsigned here: week 65535
  raw[9].inclination = 0x80000000u;   // unsigned here: +1 rad
  const OrbitTable orbits = load_orbits(almanac_frame(raw));
  const OrbitRecord& o = orbits[9];
  ASSERT_TRUE(o.valid);
  EXPECT_EQ(o.toa_abs, 614400.0 + 65535.0 * 604800.0);
  // Expected values worked out apart from the code: e = 0x2000 / 2^21, 1 - e^2 = 1 - 2^-16,
  // n = sqrt(3.986008e14 / a^3) rad/s, the node rate less the earth's rotation
  // 7.2921151467e-5 rad/s, and the sine and cosine of the 0.25 rad argument of perigee.
  EXPECT_EQ(o.e, 0.00390625);
  // Exact, since 1 - 2^-16 fits a double; the values from roots, sines and divisions use the
  // looser comparison.
  EXPECT_EQ(o.one_minus_e2, 0.9999847412109375);
  EXPECT_DOUBLE_EQ(o.sqrt_one_minus_e2, 0.9999923705763647);
  EXPECT_EQ(o.a, 26560000.0);
  EXPECT_DOUBLE_EQ(o.n, 1.4585689932858196e-4);
  EXPECT_EQ(o.m0, 0.5);
  EXPECT_EQ(o.incl, 1.0);
  EXPECT_EQ(o.node0, -0.5);
  EXPECT_DOUBLE_EQ(o.node_rate, -7.292860204759692e-05);
  EXPECT_DOUBLE_EQ(o.sin_w, 0.24740395925452294);
  EXPECT_DOUBLE_EQ(o.cos_w, 0.96891242171064473);
  // Page k goes to record k, and pages marked not valid leave their records not valid.
  for (std::size_t k = 0; k < orbits.size(); ++k) EXPECT_EQ(orbits[k].valid, k == 9) << k;
}

TEST(LoadOrbits, FindsTheFrameByItsHeader) {
  auto raw = no_valid_pages();
  raw[0] = plausible_page();
  raw[31] = plausible_page();
  const auto frame = almanac_frame(raw);
  // The prefix is taken by value, so each case gets its own bytes.
  auto with_prefix = [&](std::vector<std::uint8_t> prefix) {
    prefix.insert(prefix.end(), frame.begin(), frame.end());
    return prefix;
  };
  struct Case {
    const char* legend;
    std::vector<std::uint8_t> bytes;
    bool first, last;
  };
  const std::vector<std::uint8_t> wrong_sub{0x24, 0x24, 0x04, 0x04, 0x86, 0x01};
  // The garbage has a run of 0x24 bytes, so the search must go on after a false start. Dropping
  // the last three bytes leaves 1029, one short of the end of page 31, while page 0 stays whole.
  // Without its first byte the frame has a single 0x24 and no header can match.
  const Case cases[] = {
      {"frame alone", frame, true, true},
      {"garbage before", with_prefix({0x00, 0x24, 0x24, 0x24, 0x11}), true, true},
      {"a header with byte 5 not 0 is passed over", with_prefix(wrong_sub), true, true},
      {"cut inside the last page", {frame.begin(), frame.end() - 3}, true, false},
      {"no header", {frame.begin() + 1, frame.end()}, false, false},
      {"only a partial header", {frame.begin(), frame.begin() + 5}, false, false},
      {"empty", {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const OrbitTable orbits = load_orbits(c.bytes);
    EXPECT_EQ(orbits[0].valid, c.first);
    EXPECT_EQ(orbits[31].valid, c.last);
  }
}

TEST(LoadOrbits, MissingFileGivesNoSatellite) {
  test::ScratchDir dir;
  // A file that is not there gives a table with no valid record, not an error.
  const OrbitTable orbits = load_orbits_file(dir.path() / "1032.alm");
  for (const OrbitRecord& o : orbits) EXPECT_FALSE(o.valid);
  const OrbitTable sample = load_orbits_file(test::sample_almanac());
  int valid = 0;
  for (const OrbitRecord& o : sample) valid += o.valid ? 1 : 0;
  EXPECT_EQ(valid, 31);
}

TEST(SatellitePosition, SeriesAgreesWithKeplerIteration) {
  // The series is good to 1e-10 in the true anomaly's sine and cosine for e <= 0.02: at GPS
  // radius a few millimetres, for every phase of the orbit.
  for (const std::uint16_t ecc : {std::uint16_t{0}, std::uint16_t{0x2000}, std::uint16_t{41943}}) {
    auto raw = no_valid_pages();
    raw[0] = plausible_page();
    raw[0].eccentricity = ecc;  // 0, 0.0039, 0.02
    // 100 * 4096 = 409600 s, below the 604800 s of a week.
    raw[0].toa = 100;           // within the week, as a real almanac has it
    const auto frame = almanac_frame(raw);
    const OrbitRecord orbit = load_orbits(frame)[0];
    AlmanacPageTable pages{};
    // The same frame goes through both decoders, so a difference in their scales would show up as
    // a position error too.
    decode_almanac_pages(frame, pages);
    // One day either way in steps of half an hour; at this radius an orbit takes about 43078 s, so
    // each side covers two orbits.
    for (double dt = -86400.0; dt <= 86400.0; dt += 1800.0) {
      SCOPED_TRACE(::testing::Message() << "e " << orbit.e << " dt " << dt);
      const double t = orbit.toa_abs + dt;
      const EcefPoint p = satellite_position(t, orbit);
      const test::Vec3 q = test::kepler_position(pages[0], t);
      // One centimetre leaves some room above the few millimetres expected.
      const double tolerance = 0.01;
      EXPECT_NEAR(p.x, q.x, tolerance);
      EXPECT_NEAR(p.y, q.y, tolerance);
      EXPECT_NEAR(p.z, q.z, tolerance);
    }
  }
}

TEST(SatellitePosition, CircularOrbitKeepsItsRadius) {
  auto raw = no_valid_pages();
  raw[0] = plausible_page();
  raw[0].eccentricity = 0;
  const OrbitRecord orbit = load_orbits(almanac_frame(raw))[0];
  for (double dt = 0.0; dt < 43200.0; dt += 3600.0) {
    const EcefPoint p = satellite_position(orbit.toa_abs + dt, orbit);
    // With e = 0 the distance equals the semi-major axis at all times, and turning into the
    // earth-fixed frame does not change a length.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 26560000.0, 1e-6) << dt;
  }
}

}  // namespace
}  // namespace qx
