#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "commands.h"
#include "frame.h"
#include "inverse.h"
#include "visibility.h"

namespace qx::rxsim {

namespace {

constexpr double kFeet = 0.3048;
constexpr std::int64_t kMaxMotionStep = 5;  // seconds; a time jump does not teleport the antenna
constexpr double kUserRangeError = 5.0;     // metres per unit of DOP, for the error estimate

// Rounds down for times before 1970 too: -1 ms is second -1, where plain division would give 0.
std::int64_t floor_seconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

}  // namespace

Receiver::Receiver(const ReceiverConfig& config) : config_(config) {
  orbits_ = load_orbits(config_.almanac_frame);
  for (int k = 0; k < kOrbitCount; ++k) {
    if (!orbits_[static_cast<std::size_t>(k)].valid) continue;
    // The top bit stands for table entry 0, the next for entry 1, and so on.
    almanac_flags_ |= 0x80000000u >> k;
    newest_toa_ = std::max(newest_toa_, orbits_[static_cast<std::size_t>(k)].toa_abs);
  }
  // For a start at 5000 ms last_epoch_ becomes 4, so second 5 is still to run; for 5500 ms it
  // becomes 5 and second 6 is the first.
  utc_ms_ = config_.start_utc_ms;
  // The epoch at the start time runs on the first advance() when the start is a whole second.
  last_epoch_ = floor_seconds(utc_ms_ - 1);
  // Motion counts from the start second itself, so an epoch run at that second does not move the
  // antenna.
  last_motion_ = floor_seconds(utc_ms_);
  truth_.heading_deg = config_.heading_deg;
  entered_altitude_m_ = last_3d_altitude_m_ = config_.start.height_m;
  setups_ = {config_.factory_setup, config_.factory_setup};
  nav_.utc_ms = utc_ms_;
  nav_.gps = gps_time_from_utc(utc_ms_);
  nav_.declination_deg = config_.declination_deg;
  set_position(config_.start);
}

// Sets the true and the reported position together, so messages show the new place even before a
// fix. The two remembered altitudes are left to the callers.
void Receiver::set_position(const Geodetic& g) {
  truth_.position = g;
  nav_.latitude_deg = g.latitude_deg;
  nav_.longitude_deg = g.longitude_deg;
  nav_.altitude_m = g.height_m;
}

// Negative time counts as zero, and parts of a second stay in utc_ms_ for the next call. A gap of
// two seconds is run in full, so from 10 to 12 runs 11 and 12, but from 10 to 13 runs 13 alone.
void Receiver::advance(std::int64_t elapsed_ms, const Sink& sink) {
  utc_ms_ += std::max<std::int64_t>(elapsed_ms, 0);
  const std::int64_t now = floor_seconds(utc_ms_);
  // After a long stall only the latest epoch is run, as a receiver that was busy would.
  if (now - last_epoch_ > 2) last_epoch_ = now - 1;
  while (last_epoch_ < now) run_epoch(++last_epoch_, sink);
}

void Receiver::run_epoch(std::int64_t second, const Sink& sink) {
  const std::int64_t steps = std::clamp<std::int64_t>(second - last_motion_, 0, kMaxMotionStep);
  last_motion_ = second;
  if (config_.speed_mps > 0.0 && steps > 0) {
    truth_ = great_circle_step(truth_, config_.speed_mps * static_cast<double>(steps));
  }
  nav_.utc_ms = second * 1000;
  nav_.gps = gps_time_from_utc(nav_.utc_ms);

  const SetupRecord& in_use = setup_in_use();
  const auto visible =
      visible_satellites(orbits_, nav_.gps.seconds_since_epoch, truth_.position.latitude_deg,
                         truth_.position.longitude_deg, in_use.mask_angle);
  FixStage stage = FixStage::kNavigating;
  if (seconds_since_restart_ < kSearchingAfter) {
    stage = FixStage::kSkySearch;
  } else if (seconds_since_restart_ < kEphemerisAfter) {
    stage = FixStage::kSearching;
  } else if (seconds_since_restart_ < kNavigatingAfter) {
    stage = FixStage::kEphemeris;
  }
  tracking_ = assign_channels(tracking_, visible, stage, in_use.min_signal, almanac_flags_);
  if (stage == FixStage::kNavigating) {
    update_fix(visible);
  } else {
    health_.receiver_mode = static_cast<std::uint8_t>(stage);
    nav_.fix_sat_count = 0;
    nav_.fix_sat_prn = {};
  }
  nav_.fix_older_5s = !had_fix_ || nav_.utc_ms - last_fix_ms_ > 5000;
  nav_.fix_older_20s = !had_fix_ || nav_.utc_ms - last_fix_ms_ > 20000;
  health_.no_first_fix = !had_fix_;
  const double age = std::max(0.0, nav_.gps.seconds_since_epoch - newest_toa_) / 604800.0;
  health_.almanac_age = static_cast<std::uint16_t>(std::min(age, 65535.0));
  // A slowly wandering oscillator offset, the same on every run for the same time.
  health_.tcxo_offset = static_cast<std::int16_t>(
      40 + std::lround(12.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(second) / 900.0)));
  ++seconds_since_restart_;

  const SetupRecord& rates = setup_in_use();
  for (std::uint8_t k = 0; k < 4; ++k) {
    const std::uint8_t rate = rates.rates[k];
    if (rate == 0 || ((second % rate) + rate) % rate != 0) continue;
    const auto type = static_cast<std::uint8_t>(0x81 + k);
    if (type == 0x81) note_speed(rates);
    sink(type == 0x81 ? output_message(type, rates.output_format()) : output_message(type, 0));
  }
}

void Receiver::note_speed(const SetupRecord& in_use) {
  if (speed_noted_ || velocity_fits(nav_.speed_mps, nav_.heading_deg, in_use.output_format()))
    return;
  speed_noted_ = true;
  if (!config_.notice) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "rxsim: the setup's velocity fields carry at most %.1f %s; %.1f m/s is sent as "
                "that much",
                kMaxVelocityUnits, velocity_unit_name(in_use.output_format()).c_str(),
                nav_.speed_mps);
  config_.notice(text);
}

// Takes the satellites that are both visible and on a channel with ephemeris, then tries a 3D fix
// and after it a 2D one. If neither is good enough, it falls back to dead reckoning or reports no
// fix.
void Receiver::update_fix(const std::vector<VisibleSatellite>& visible) {
  const SetupRecord& in_use = setup_in_use();
  std::vector<VisibleSatellite> used;
  for (const ChannelState& c : tracking_.channel) {
    if ((c.state & kChannelEphemeris) == 0) continue;
    for (const VisibleSatellite& s : visible) {
      if (s.prn == c.prn) used.push_back(s);
    }
  }
  // The cutoff is stored in hundredths, so 600 means a PDOP of 6.0; 0 switches the limit off in
  // practice.
  const double cutoff = in_use.pdop_cutoff == 0 ? 1e9 : in_use.pdop_cutoff / 100.0;
  Dops dops;
  bool two_d = false;
  // Mode 1 skips the 3D attempt and mode 2 the 2D one; with another value 2D is the fallback when
  // 3D fails or exceeds the cutoff.
  if (in_use.nav_mode != 1) {
    const Dops d3 = compute_dops(used, false);
    if (d3.ok && d3.pdop <= cutoff) dops = d3;
  }
  if (!dops.ok && in_use.nav_mode != 2) {
    const Dops d2 = compute_dops(used, true);
    if (d2.ok && d2.pdop <= cutoff) {
      dops = d2;
      two_d = true;
    }
  }

  // Speed and heading follow the true course whether or not a fix comes out below.
  nav_.speed_mps = config_.speed_mps;
  nav_.heading_deg = truth_.heading_deg;
  if (dops.ok) {
    had_fix_ = true;
    last_fix_ms_ = nav_.utc_ms;
    last_fix_2d_ = two_d;
    nav_.dr_fix = false;
    nav_.fix_2d = two_d;
    nav_.pdop = dops.pdop;
    nav_.hdop = dops.hdop;
    nav_.vdop = dops.vdop;
    // A PDOP of 2.4 gives an estimate of 12 metres.
    nav_.error_estimate = static_cast<std::uint16_t>(std::lround(dops.pdop * kUserRangeError));
    nav_.fix_sat_count = static_cast<std::uint8_t>(used.size());
    nav_.fix_sat_prn = {};
    for (std::size_t i = 0; i < used.size() && i < kChannelCount; ++i) {
      nav_.fix_sat_prn[i] = static_cast<std::uint8_t>(used[i].prn);
    }
    nav_.latitude_deg = truth_.position.latitude_deg;
    nav_.longitude_deg = truth_.position.longitude_deg;
    if (two_d) {
      // A 2D fix does not solve for height, so it reports the entered altitude if the setup forces
      // it, otherwise the one from the last 3D fix.
      nav_.altitude_m = in_use.force_altitude() ? entered_altitude_m_ : last_3d_altitude_m_;
    } else {
      nav_.altitude_m = last_3d_altitude_m_ = truth_.position.height_m;
    }
    health_.receiver_mode = two_d ? kMode2d : kMode3d;
    return;
  }
  nav_.fix_sat_count = 0;
  nav_.fix_sat_prn = {};
  // Needs a fix since the last restart. last_fix_ms_ is not renewed, so the fix-age flags keep
  // running; the altitude stays as last reported.
  if (had_fix_ && in_use.dead_reckoning()) {
    // Dead reckoning carries the last fix along the known course.
    nav_.dr_fix = true;
    nav_.latitude_deg = truth_.position.latitude_deg;
    nav_.longitude_deg = truth_.position.longitude_deg;
    health_.receiver_mode = last_fix_2d_ ? kMode2dDr : kMode3dDr;
    return;
  }
  nav_.dr_fix = false;
  health_.receiver_mode = visible.size() < 3 ? kModeFewSats : kModeBlocked;
}

// Serves both the periodic output and host requests without changing state. An empty frame means
// that there is nothing to send.
Frame Receiver::output_message(std::uint8_t type, std::uint8_t sub_type) const {
  const SetupRecord& in_use = setup_in_use();
  switch (type) {
    case 0x81:
      if (!output_format_valid(sub_type)) return {};
      return encode_msg81(nav_, sub_type, in_use.magnetic_heading());
    case 0x82: return encode_msg82(nav_, in_use, !had_fix_);
    case 0x83: return encode_msg83(tracking_);
    case 0x84: return encode_msg84(health_);
    case 0x85:
      // Also guards the index into setups_, which has two records.
      if (sub_type > 1) return {};
      return encode_msg85(sub_type, setups_[sub_type]);
    case 0x86: return encode_msg86(config_.almanac_frame);
    default: return {};
  }
}

void Receiver::restart(std::uint8_t memory, const Sink& sink) {
  seconds_since_restart_ = 0;
  had_fix_ = false;
  tracking_ = Tracking{};
  nav_.pdop = nav_.hdop = nav_.vdop = 0.0;
  nav_.error_estimate = 0;
  nav_.dr_fix = nav_.fix_2d = false;
  health_.receiver_mode = kModeSkySearch;
  health_.no_first_fix = true;
  if (memory == 0) {  // nothing lost: the record in use stays as it was
    sink(encode_announcement(health_.nvram_setups ? 1 : 0));
    return;
  }
  // The receiver comes up on its NVRAM record: RAM is reloaded from it, and after a full
  // invalidation both are back to the factory setup.
  if (memory == 2) setups_[1] = config_.factory_setup;
  setups_[0] = setups_[1];
  speed_noted_ = false;
  health_.nvram_setups = true;
  sink(encode_announcement(0));
  if (memory == 2) sink(encode_announcement(1));
}

void Receiver::handle_command(std::span<const std::uint8_t> f, const Sink& sink) {
  if (f.size() < 8 || f.size() != host_command_total(f[4])) return;
  switch (f[4]) {
    case 0x01: {  // SetupCommand: bytes 6..21 are a setup record; byte 5 0 = NVRAM as well
      if (f[5] > 1) return;
      const SetupRecord record =
          read_setup_record(std::span<const std::uint8_t, kSetupRecordSize>(&f[6], kSetupRecordSize));
      if (!setup_record_valid(record)) return;
      setups_[0] = record;
      if (f[5] == 0) setups_[1] = record;
      health_.nvram_setups = false;
      speed_noted_ = false;
      sink(encode_announcement(0));
      if (f[5] == 0) sink(encode_announcement(1));
      return;
    }
    case 0x02: {  // MessageRequest
      Frame reply = output_message(f[6], f[7]);
      if (!reply.empty()) sink(std::move(reply));
      return;
    }
    case 0x03: {  // PositionInit
      Geodetic g;
      if (f[5] <= 1) {
        g.latitude_deg = read_be32s(&f[6]) * 1e-7;
        g.longitude_deg = read_be32s(&f[10]) * 1e-7;
        g.height_m = read_be32s(&f[14]) * (f[5] == 1 ? kFeet : 1.0);
        if (std::abs(g.latitude_deg) > 90.0 || std::abs(g.longitude_deg) > 180.0) return;
      } else if (f[5] == 2) {
        const double x = read_be32s(&f[6]), y = read_be32s(&f[10]), z = read_be32s(&f[14]);
        const double r = std::sqrt(x * x + y * y + z * z);
        if (r < 6.2e6 || r > 6.6e6) return;  // not on or near the earth's surface
        const GeodeticPosition p = ecef_to_geodetic({x, y, z});
        g = Geodetic{p.latitude_deg, p.longitude_deg, p.height_m};
      } else if (f[5] == 3) {
        const int zone = f[16];
        if (zone < 1 || zone > 60) return;
        const GeodeticPosition p =
            geodetic_from_utm(read_be32(&f[6]), read_be32(&f[10]), zone, f[17] != 0);
        g = Geodetic{p.latitude_deg, p.longitude_deg, static_cast<double>(read_be16s(&f[14]))};
        if (!std::isfinite(g.latitude_deg) || std::abs(g.latitude_deg) > 90.0) return;
      } else {
        return;
      }
      set_position(g);
      entered_altitude_m_ = last_3d_altitude_m_ = g.height_m;
      return;
    }
    case 0x04: {  // TimeInit
      UtcFields t;
      t.year = read_be16(&f[6]);
      t.month = f[8];
      t.day = f[9];
      t.hour = f[10];
      t.minute = f[11];
      t.second = f[12];
      if (t.year < 1980 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 ||
          t.minute > 59 || t.second > 59) {
        return;
      }
      const std::int64_t ms = unix_ms_from_fields(t);
      if (utc_fields(ms).day != t.day) return;  // 31 April and the like
      utc_ms_ = ms;
      last_epoch_ = last_motion_ = floor_seconds(ms);
      return;
    }
    case 0x05: {  // AltitudeCommand
      if (f[5] > 1) return;
      const double h = read_be16s(&f[6]) * (f[5] == 1 ? kFeet : 1.0);
      truth_.position.height_m = h;
      entered_altitude_m_ = h;
      if (!had_fix_) nav_.altitude_m = h;
      return;
    }
    case 0x06:  // RestartCommand: 0 none, 1 RAM, 2 RAM and NVRAM invalidated
      if (f[5] <= 2) restart(f[5], sink);
      return;
    case 0x07:  // Port2BaudCommand: 0 4800, 1 9600, 2 19200; the host's port is not affected
      if (f[5] <= 2) port2_baud_code_ = f[5];
      return;
    default: return;
  }
}

}  // namespace qx::rxsim
