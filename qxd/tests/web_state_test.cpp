// The web view's state: the epoch's JSON, the line rule, the track and the metrics text.
#include "web_state.h"

#include <gtest/gtest.h>

#include "web_epochs.h"

namespace qx::qxd {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::fix_epoch;
using test::no_fix_epoch;

// Times here are counted from a fixed point, not read from a clock, so limits can be tested to the
// millisecond without waiting.
const SteadyTime kStart{seconds(1000)};

// The argument is the second of the day: 12:34:56 is 45,296. The second argument of epoch_json is
// the sequence number, which the epoch does not carry itself.
TEST(WebState, AnEpochWithAFixCarriesEveryFieldInItsUnits) {
  const json j = epoch_json(fix_epoch(12 * 3600 + 34 * 60 + 56), 7);
  EXPECT_EQ(j["seq"], 7);
  EXPECT_EQ(j["utc"], "2026-03-01T12:34:56Z");
  EXPECT_EQ(j["fix"], "3d");
  EXPECT_EQ(j["fix_dimensions"], 3);
  EXPECT_EQ(j["differential"], false);
  EXPECT_DOUBLE_EQ(j["lat_deg"].get<double>(), -22.9068);
  EXPECT_DOUBLE_EQ(j["lon_deg"].get<double>(), -43.1729);
  EXPECT_DOUBLE_EQ(j["alt_m"].get<double>(), 11.0);
  // 12.3 / 3.6 = 3.41666..., rounded to three decimals.
  EXPECT_DOUBLE_EQ(j["speed_mps"].get<double>(), 3.417);  // 12.3 km/h
  EXPECT_DOUBLE_EQ(j["course_deg"].get<double>(), 359.9);
  EXPECT_EQ(j["course_ref"], "true");
  EXPECT_DOUBLE_EQ(j["pdop"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(j["hdop"].get<double>(), 1.2);
  EXPECT_DOUBLE_EQ(j["vdop"].get<double>(), 0.9);
  EXPECT_EQ(j["error_estimate_m"], 25);
  EXPECT_EQ(j["sats_used"], 4);
  EXPECT_EQ(j["used_prns"], json({5, 12, 17, 30}));
  EXPECT_EQ(j["sats_tracked"], 2);
  EXPECT_EQ(j["sats_above_mask"], 6);
  EXPECT_EQ(j["receiver_mode"], 4);
  EXPECT_EQ(j["mode_text"], "3D Fixes");
  EXPECT_EQ(j["software_version"], "1.3");
  ASSERT_EQ(j["channels"].size(), Epoch::kChannels);
  // Channels are numbered from 1 in the JSON but indexed from 0 in the array. This one counts as
  // used because its PRN 17 is in used_prns.
  const json& first = j["channels"][0];
  EXPECT_EQ(first["channel"], 1);
  EXPECT_EQ(first["prn"], 17);
  EXPECT_EQ(first["state_text"], "T-E");
  EXPECT_EQ(first["tracked"], true);
  EXPECT_EQ(first["used"], true);
  EXPECT_EQ(first["signal"], 120);
  EXPECT_EQ(first["elevation_deg"], 45);
  EXPECT_DOUBLE_EQ(first["azimuth_deg"].get<double>(), 357.0);
  EXPECT_EQ(j["channels"][1]["tracked"], false) << "a channel still searching";
  // A channel that is not tracking has no measured direction, so the elevation must be null and
  // not a number that looks real.
  EXPECT_EQ(j["channels"][1]["elevation_deg"], nullptr);
  EXPECT_EQ(j["channels"][2]["tracked"], true);
  EXPECT_EQ(j["channels"][2]["used"], false) << "PRN 9 is not in the fix";
  // An idle channel keeps its entry, so the array has the full channel count whatever the receiver
  // is doing.
  EXPECT_EQ(j["channels"][9]["prn"], nullptr);
  EXPECT_EQ(j["channels"][9]["state_text"], "IDLE");
}

// Unknown values keep their keys and become null, so a reader of the JSON can rely on every field
// being there.
TEST(WebState, WhatIsNotKnownIsNull) {
  Epoch e = no_fix_epoch(0);
  e.year = 0;  // no date known
  e.channel[4] = EpochChannel{0x42, 3, 10, 10, 10, 1};  // a state with no name
  const json j = epoch_json(e, 1);
  EXPECT_EQ(j["fix"], "none");
  for (const char* field : {"utc", "fix_dimensions", "lat_deg", "lon_deg", "alt_m", "speed_mps",
                            "course_deg", "course_ref", "receiver_mode", "mode_text",
                            "software_version"}) {
    SCOPED_TRACE(field);
    // This must stop the test when it fails: j is const, and this library does not allow reading a
    // missing key of a const object with [].
    ASSERT_TRUE(j.contains(field));
    EXPECT_EQ(j[field], nullptr);
  }
  EXPECT_EQ(j["channels"][4]["state_text"], nullptr);
  // The mode now counts as seen, so the null comes from the text lookup and not from the missing
  // record tested above.
  e.mode_seen = true;
  e.receiver_mode = 9;
  EXPECT_EQ(epoch_json(e, 1)["mode_text"], nullptr) << "a mode with no text";
}

// The cases fit twice the longest interval, but never less than three seconds: an interval of 5 s
// gives 10 s and one of 2 s gives 4 s, while 1 s would give 2 s and is raised to 3 s. A rate of 0
// means no output and does not count.
TEST(WebState, SilenceLimitFollowsTheLongestIntervalOfTheSetupInUse) {
  struct Case {
    const char* legend;
    bool with_setup;
    std::array<std::uint8_t, 4> rates;
    milliseconds limit;
  };
  const Case cases[] = {
      {"no setup record yet", false, {}, milliseconds(3000)},
      {"every second", true, {1, 1, 1, 1}, milliseconds(3000)},
      {"an 84 every 5 s", true, {1, 1, 1, 5}, milliseconds(10000)},
      {"nothing output", true, {0, 0, 0, 0}, milliseconds(3000)},
      {"an 83 every 2 s, the 84 off", true, {1, 1, 2, 0}, milliseconds(4000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Epoch e;
    if (c.with_setup) {
      e.setup_seen[0] = true;
      e.setups[0].rates = c.rates;
    }
    EXPECT_EQ(silence_limit(e), c.limit);
  }
}

// check_line returns an event only when the state changes, and nothing otherwise. The limit itself
// already counts as lost: 2,999 ms is still up, 3,000 ms is not. Before the first frame the
// silence is measured from the start time.
TEST(WebState, TheLineIsLostAfterTheSilenceAndBackWithTheNextGoodFrame) {
  WebState state(kStart);
  EXPECT_EQ(state.check_line(kStart + milliseconds(2999), std::nullopt), std::nullopt);
  EXPECT_TRUE(state.line_up());
  const auto lost = state.check_line(kStart + milliseconds(3000), std::nullopt);
  ASSERT_TRUE(lost) << "no frame since the start";
  EXPECT_EQ(json::parse(*lost)["line"], "lost");
  // The age is that of the last epoch, so it is null here even though a time for the silence is
  // known.
  EXPECT_EQ(json::parse(*lost)["epoch_age_s"], nullptr);

  const SteadyTime frame = kStart + seconds(5);
  const auto back = state.check_line(frame, frame);
  ASSERT_TRUE(back);
  EXPECT_EQ(json::parse(*back)["line"], "up");
  state.add_epoch(fix_epoch(0), frame);
  // While the line is up, the next check is due when the limit would run out. Once it is lost
  // there is nothing to time, as only a frame can bring it back, hence the empty result at the
  // end.
  EXPECT_EQ(state.next_check(frame), frame + seconds(3));
  EXPECT_EQ(state.check_line(frame + milliseconds(2999), frame), std::nullopt);
  const auto again = state.check_line(frame + seconds(3), frame);
  ASSERT_TRUE(again);
  EXPECT_DOUBLE_EQ(json::parse(*again)["epoch_age_s"].get<double>(), 3.0);
  EXPECT_EQ(state.check_line(frame + seconds(4), frame), std::nullopt) << "said once";
  EXPECT_EQ(state.next_check(frame), std::nullopt);
}

TEST(WebState, ALostPortIsSaidAtOnceAndStaysLostUntilAFrameComes) {
  WebState state(kStart);
  const SteadyTime t = kStart + seconds(1);
  state.add_epoch(fix_epoch(0), t);
  const auto lost = state.port_lost(t + milliseconds(100));
  ASSERT_TRUE(lost);
  EXPECT_EQ(json::parse(*lost)["line"], "lost");
  EXPECT_EQ(state.check_line(t + milliseconds(200), t), std::nullopt);
  // The last good frame is only two seconds old, which the silence rule alone would call up. It
  // came before the port failed, though, so it must not bring the line back.
  EXPECT_EQ(state.check_line(t + seconds(2), t), std::nullopt) << "no good frame since";
  EXPECT_FALSE(state.line_up());
  // This frame is newer than the loss, so the change is reported.
  ASSERT_TRUE(state.check_line(t + seconds(3), t + seconds(3)));
  EXPECT_TRUE(state.line_up());
}

TEST(WebState, TheStateHoldsTheLineTheAgeAndTheLatestEpoch) {
  WebState state(kStart);
  json before = json::parse(state.state_json(kStart));
  // Before any frame the line counts as up, until the silence limit has passed.
  EXPECT_EQ(before["line"], "up");
  EXPECT_EQ(before["epoch"], nullptr);
  state.add_epoch(fix_epoch(10), kStart + seconds(1));
  const json after = json::parse(state.state_json(kStart + milliseconds(1500)));
  // The epoch came at 1,000 ms and the state is asked for at 1,500 ms, so its age is 0.5 s.
  EXPECT_DOUBLE_EQ(after["epoch_age_s"].get<double>(), 0.5);
  EXPECT_EQ(after["epoch"]["utc"], "2026-03-01T00:00:10Z");
  EXPECT_EQ(after["epoch"]["seq"], 1);
}

TEST(WebState, TheTrackKeepsTheLastHourAtMostAPointASecond) {
  WebState state(kStart);
  state.add_epoch(no_fix_epoch(0), kStart);
  EXPECT_EQ(json::parse(state.track_json(kStart))["points"], 0) << "no position, no point";
  // Two hours at 2 Hz: the last hour's 7,200 epochs, of which the last 3,600 are kept.
  SteadyTime at = kStart;
  for (int i = 0; i < 14400; ++i) {
    at = kStart + milliseconds(500 * i);
    // The position shifts by one unit of 1e-7 degree per epoch, so each kept point shows which
    // epoch it came from.
    state.add_epoch(fix_epoch(i / 2, -229068000 + i, -431729000 - i), at);
  }
  json t = json::parse(state.track_json(at));
  ASSERT_EQ(t["points"], WebState::kTrackPoints);
  ASSERT_EQ(t["lat_deg"].size(), WebState::kTrackPoints);
  EXPECT_DOUBLE_EQ(t["lat_deg"].back().get<double>(), (-229068000 + 14399) * 1e-7);
  // Of epochs 0 to 14,399 the last 3,600 begin with 10,800. That one came at 5,400 s and the last
  // at 7,199.5 s, which gives the age of 1,799.5 s below. Here the count limits the track before
  // the hour does.
  EXPECT_DOUBLE_EQ(t["lon_deg"].front().get<double>(), (-431729000 - 10800) * 1e-7);
  EXPECT_DOUBLE_EQ(t["age_s"].front().get<double>(), 1799.5);
  EXPECT_DOUBLE_EQ(t["alt_m"][0].get<double>(), 11.0);
  // At 1 Hz the hour bounds it: the point an hour old goes, the one within stays.
  WebState slow(kStart);
  // Of the 4,001 epochs, seconds 401 to 4,000 remain: 3,600 points, the oldest 3,599 s old.
  for (int i = 0; i <= 4000; ++i) slow.add_epoch(fix_epoch(i), kStart + seconds(i));
  t = json::parse(slow.track_json(kStart + seconds(4000)));
  EXPECT_EQ(t["points"], 3600);
  EXPECT_DOUBLE_EQ(t["age_s"].front().get<double>(), 3599.0);
  // No epoch was added in between, so old points must also go when the track is merely read. A
  // point exactly 3,600 s old still counts as within the hour.
  t = json::parse(slow.track_json(kStart + seconds(4000 + 3600)));
  EXPECT_EQ(t["points"], 1) << "only the last point, exactly an hour old";
}

TEST(WebState, MetricsCountFixesByKindBesideTheLineCounts) {
  WebState state(kStart);
  state.add_epoch(fix_epoch(0), kStart);
  state.add_epoch(fix_epoch(1), kStart);
  state.add_epoch(no_fix_epoch(2), kStart);
  Epoch dr = fix_epoch(3);
  // The epoch still has the position of a 3D fix, but the flag decides its kind: it counts as dead
  // reckoning and not as 3D as well.
  dr.fix_flags = kFixDeadReckoning;  // the 81 says dead reckoning
  state.add_epoch(dr, kStart);
  // In field order: bytes, good, bad and overflowed frames, epochs, line losses. The values differ
  // so that a mixed-up field would show.
  const LineCounts counts{1234, 40, 2, 1, 4, 3};
  const std::string text = state.metrics_text(counts, 5, kStart + milliseconds(61500));
  // The newline after each value keeps 4 from matching 40. A kind that never occurred is still
  // listed, with 0.
  for (const char* line :
       {"qxd_epochs_total 4\n", "qxd_fixes_total{kind=\"3d\"} 2\n",
        "qxd_fixes_total{kind=\"2d\"} 0\n", "qxd_fixes_total{kind=\"dead_reckoning\"} 1\n",
        "qxd_frames_total{result=\"good\"} 40\n", "qxd_frames_total{result=\"bad\"} 2\n",
        "qxd_frames_total{result=\"overflow\"} 1\n", "qxd_bytes_total 1234\n",
        "qxd_line_losses_total 3\n", "qxd_clients 5\n", "qxd_uptime_seconds 61.500\n",
        "# TYPE qxd_clients gauge\n", "# TYPE qxd_fixes_total counter\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace qx::qxd
