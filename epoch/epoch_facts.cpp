/*
 * Turns one Epoch into EpochFacts in fixed units: degrees, metres, knots, km/h, UTC and DOPs in
 * hundredths. epoch_facts and held_facts both go through facts_of, which asks locate for the
 * position first and takes a velocity only when that succeeds. The time is worked out on its own,
 * so it does not depend on a fix. Local time needs the setup record that epoch_setup picks. No
 * state is kept between calls; drop_fix edits facts already built.
 */
#include "epoch_facts.h"

#include <algorithm>
#include <cmath>

#include "inverse.h"

namespace qx {

namespace {

constexpr double kFeet = 0.3048;
constexpr std::int32_t kAltitudeLimit = 99999;    // lat/lon formats: this or more is not shown
constexpr std::int32_t kUtmAltitudeLimit = 32000;  // UTM format
constexpr double kPi = 3.141592653589793;

// Metres per second of one unit of the 81's velocity units 0..4 (km/h, mph, knots, m/s, ft/s).
constexpr std::array<double, 5> kUnitMps = {1.0 / 3.6, 0.44704, 1852.0 / 3600.0, 1.0, kFeet};

// Rounding undoes the float's error: 0.9f times 100 is 89.999998, which truncation would turn into
// 89 instead of 90.
unsigned hundredths(float dop) { return static_cast<unsigned>(std::lround(dop * 100.0)); }

struct Located {
  Position position;
  std::optional<double> altitude_m;
};

std::optional<Located> locate(const Epoch& e) {
  Located at;
  switch (e.position_format) {
    case kPositionEcef: {
      const GeodeticPosition g = ecef_to_geodetic({static_cast<double>(e.pos_a),
                                                   static_cast<double>(e.pos_b),
                                                   static_cast<double>(e.pos_c)});
      at.position = {g.latitude_deg, g.longitude_deg};
      at.altitude_m = g.height_m;
      return at;
    }
    case kPositionUtm: {
      if (e.utm_zone < 1 || e.utm_zone > 60) return std::nullopt;
      const GeodeticPosition g = geodetic_from_utm(e.pos_a, e.pos_b, e.utm_zone, e.utm_south != 0);
      // The finite test is needed beside the range test, because NaN > 90.0 is false and a NaN
      // latitude would pass.
      if (!std::isfinite(g.latitude_deg) || std::abs(g.latitude_deg) > 90.0) return std::nullopt;
      at.position = {g.latitude_deg, g.longitude_deg};
      if (e.pos_c < kUtmAltitudeLimit) at.altitude_m = e.pos_c;
      return at;
    }
    // position_format is byte 5 & 0x60, so the values left for this branch are 0x00 (metres) and
    // 0x20 (feet).
    default: {
      // Degrees in 1e-7 are exact integers: range-checked before they become doubles.
      if (e.pos_a < -900000000 || e.pos_a > 900000000 || e.pos_b < -1800000000 ||
          e.pos_b > 1800000000)
        return std::nullopt;
      at.position = {e.pos_a * 1e-7, e.pos_b * 1e-7};
      if (e.pos_c < kAltitudeLimit)
        at.altitude_m = e.position_format == kPositionLatLonFeet ? e.pos_c * kFeet : e.pos_c;
      return at;
    }
  }
}

std::optional<Velocity> velocity_of(const Epoch& e, const EpochSetup* setup) {
  // The index is checked before kUnitMps is read with it; an unknown unit drops the course along
  // with the speed.
  const unsigned units = e.output_format & 0x0F;
  if (units >= kUnitMps.size()) return std::nullopt;
  Velocity v;
  double speed = 0.0;  // in the receiver's unit
  if (e.velocity_format == 0) {
    speed = static_cast<std::uint16_t>(e.vel_a) * 0.1;
    // The heading is stored in a signed 16-bit field, so 359.90 degrees (35990) is held as -29546;
    // the cast brings 35990 back.
    const unsigned heading = static_cast<std::uint16_t>(e.vel_b);
    if (heading < 36000) v.course_deg = heading * 0.01;
    v.course_magnetic = setup != nullptr && setup->magnetic_heading;
  } else {
    const double north = e.vel_a * 0.1;
    const double east = e.vel_b * 0.1;
    speed = std::hypot(north, east);
    // atan2(0, 0) gives 0, which would read as a course due north for a receiver standing still.
    if (speed > 0.0) {
      // With east as the first argument the angle runs clockwise from north: north 0, east -1
      // gives -90, then 270.
      double course = std::atan2(east, north) * (180.0 / kPi);
      if (course < 0.0) course += 360.0;
      if (course >= 360.0) course -= 360.0;
      v.course_deg = course;
    }
  }
  const double mps = speed * kUnitMps[units];
  // Values given in knots or km/h are kept as given rather than sent through m/s and back.
  v.knots = units == 2 ? speed : mps * (3600.0 / 1852.0);
  v.kmh = units == 0 ? speed : mps * 3.6;
  return v;
}

}  // namespace

std::optional<UtcFields> utc_from_fields(int year, int month, int day, int hour, int minute,
                                       int second, int offset_min) {
  // The month is tested before days_in_month is called with it. Second 60 passes at any hour and
  // minute.
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
      hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 || second < 0)
    return std::nullopt;
  UtcFields t{year, month, day, hour, minute, second, 0};
  if (offset_min == 0) return t;
  // The offset is whole minutes (quarters of an hour): seconds, leap second included, stay.
  int minutes = hour * 60 + minute - offset_min;
  std::int64_t days = days_from_civil(year, month, day);
  // Division rounded down, since plain integer division would give 0 for a small negative. 00:30
  // at offset 60 is -30 minutes: the shift is -1 and 1410 minutes remain, 23:30 the day before.
  const int day_shift = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  minutes -= day_shift * 1440;
  days += day_shift;
  const CivilDate date = civil_from_days(days);
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  t.hour = minutes / 60;
  t.minute = minutes % 60;
  return t;
}

std::optional<UtcFields> epoch_utc(const Epoch& e) {
  if (e.time_kind == 1) return utc_from_fields(e.year, e.month, e.day, e.hour, e.minute, e.second, 0);
  const EpochSetup* setup = epoch_setup(e);
  // Local time without a setup record has no known offset, so it gives no UTC.
  if (e.time_kind != 2 || setup == nullptr) return std::nullopt;
  return utc_from_fields(e.year, e.month, e.day, e.hour, e.minute, e.second,
                         setup->local_offset * 15);
}

namespace {

// The UTC time of day of the 82's time fields, shifted by -offset_min around the clock.
std::optional<TimeOfDay> time_of_day(int hour, int minute, int second, int offset_min) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  // % keeps the sign of a negative value: 01:00 at offset 120 gives -60, and adding 1440 makes it
  // 1380, 23:00.
  int minutes = (hour * 60 + minute - offset_min) % 1440;
  if (minutes < 0) minutes += 1440;
  return TimeOfDay{minutes / 60, minutes % 60, second};
}

// The facts; `held`: the position and velocity also without a fix.
EpochFacts facts_of(const Epoch& e, bool held) {
  EpochFacts f;
  f.fix = epoch_fix(e);
  const EpochSetup* setup = epoch_setup(e);
  if (setup != nullptr) {
    f.local_offset_min = setup->local_offset * 15;
    f.nav_mode = setup->nav_mode;
  }
  // `held` lifts only the fix test; the receiver's not-valid bit still withholds position and
  // velocity.
  if ((held || f.fix.kind != FixKind::none) && (e.output_format & kOutputNotValid) == 0) {
    if (const std::optional<Located> at = locate(e)) {
      f.position = at->position;
      f.altitude_m = at->altitude_m;
      f.velocity = velocity_of(e, setup);
    }
  }
  f.utc = epoch_utc(e);
  if (f.utc) {
    f.utc_time_of_day = TimeOfDay{f.utc->hour, f.utc->minute, f.utc->second};
  } else if (e.year == 0 && (e.time_kind == 1 || (e.time_kind == 2 && f.local_offset_min))) {
    // The offset is dereferenced only for time_kind 2, where the condition above has required it.
    f.utc_time_of_day =
        time_of_day(e.hour, e.minute, e.second, e.time_kind == 1 ? 0 : *f.local_offset_min);
  }
  f.fix_sats = std::min<int>(e.fix_sats, static_cast<int>(Epoch::kFixPrns));
  f.pdop = hundredths(e.pdop);
  f.hdop = hundredths(e.hdop);
  f.vdop = hundredths(e.vdop);
  return f;
}

}  // namespace

void drop_fix(EpochFacts& facts) {
  facts.fix = EpochFix{};
  facts.position.reset();
  facts.altitude_m.reset();
  facts.velocity.reset();
  facts.mispaired = true;
}

EpochFacts epoch_facts(const Epoch& e) { return facts_of(e, false); }

EpochFacts held_facts(const Epoch& e) { return facts_of(e, true); }

}  // namespace qx
