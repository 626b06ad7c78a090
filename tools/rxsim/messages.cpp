/*
 * Turns the receiver's state into complete binary frames. Each message encoder fills a zeroed
 * array of the message's fixed size, so bytes it doesn't set go out as 0, and then hands it to a
 * common last step that adds the header, length, line feed and checksum. Velocities and DOPs too
 * large for their fields are held at the limit instead of wrapping. The same velocity conversion
 * serves the check that option parsing makes beforehand, so the two must stay in step.
 */
#include "messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ecef.h"
#include "frame.h"
#include "truncate.h"
#include "utm.h"

namespace qx::rxsim {

namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;

// Most significant byte first: 0x1234 is stored as 12 34.
void put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 8);
  at[1] = static_cast<std::uint8_t>(v & 0xFF);
}
void put32(std::uint8_t* at, std::uint32_t v) {
  put16(at, static_cast<std::uint16_t>(v >> 16));
  put16(at + 2, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Rounding half away from zero, saturating at the field's range (NaN gives 0).
template <typename Int>
Int round_to(double v) {
  // NaN is the one value that differs from itself; converting it to an integer would be undefined.
  if (!(v == v)) return 0;
  const double r = std::round(v);
  // The limits are compared as doubles before the cast, because casting a value out of range is
  // undefined.
  if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(r);
}

// Codes 0 to 4 are km/h, mph, knots, m/s and ft/s. Higher codes count as m/s, and
// velocity_unit_name has to agree with that.
double speed_in_units(double mps, std::uint8_t units) {
  switch (units) {
    case 0: return mps * 3.6;
    case 1: return mps / 0.44704;
    case 2: return mps * 3600.0 / 1852.0;
    case 3: return mps;
    case 4: return mps * kFeetPerMetre;
    default: return mps;
  }
}

constexpr double kRad = 3.141592653589793 / 180.0;
constexpr double kMaxTenths = kMaxVelocityUnits * 10.0;

struct VelocityUnits {
  double speed, north, east;  // in the 81's unit
};

// Headings run clockwise from north, hence cosine for north and sine for east: 10 m/s at 90
// degrees gives an east part of 10 and a north part of practically 0.
VelocityUnits velocity_units(double speed_mps, double heading_deg, std::uint8_t units) {
  const double speed = speed_in_units(speed_mps, units);
  return {speed, speed * std::cos(heading_deg * kRad), speed * std::sin(heading_deg * kRad)};
}

// Tenths of a unit, no more than the field carries.
double capped_tenths(double units) { return std::clamp(units * 10.0, -kMaxTenths, kMaxTenths); }

// Hundredths, held within 0 to 65535: 1.25 becomes 125, and 700 is sent as 655.35.
std::uint16_t dop_word(double dop) {
  return static_cast<std::uint16_t>(std::clamp(std::lround(dop * 100.0), 0L, 65535L));
}

// Whatever the format, the position takes up bytes 11 to 22, so the velocity after it stays at a
// fixed offset.
void put_position(std::uint8_t* f, const NavSolution& nav, std::uint8_t position_format) {
  switch (position_format) {
    case 0:
    case 1: {
      put32(f + 11, static_cast<std::uint32_t>(truncate_to<std::int32_t>(nav.latitude_deg / 1e-7)));
      put32(f + 15, static_cast<std::uint32_t>(truncate_to<std::int32_t>(nav.longitude_deg / 1e-7)));
      // Format 1 differs from 0 in the height alone, which is in feet: 10 m is 32.8 ft and goes
      // out as 32.
      const double alt = position_format == 1 ? nav.altitude_m * kFeetPerMetre : nav.altitude_m;
      put32(f + 19, static_cast<std::uint32_t>(truncate_to<std::int32_t>(alt)));
      break;
    }
    case 2: {
      // X, Y and Z already include the height, so this format has no separate field for it.
      const EcefPosition e = geodetic_to_ecef(nav.latitude_deg, nav.longitude_deg, nav.altitude_m);
      put32(f + 11, static_cast<std::uint32_t>(truncate_to<std::int32_t>(e.x)));
      put32(f + 15, static_cast<std::uint32_t>(truncate_to<std::int32_t>(e.y)));
      put32(f + 19, static_cast<std::uint32_t>(truncate_to<std::int32_t>(e.z)));
      break;
    }
    default: {
      const UtmPosition u = utm_from_geodetic(nav.latitude_deg, nav.longitude_deg);
      put32(f + 11, static_cast<std::uint32_t>(u.northing));
      put32(f + 15, static_cast<std::uint32_t>(u.easting));
      // The height shrinks to 16 bits here, leaving bytes 21 and 22 for the zone and the
      // hemisphere.
      put16(f + 19, static_cast<std::uint16_t>(truncate_to<std::int16_t>(nav.altitude_m)));
      f[21] = static_cast<std::uint8_t>(u.zone);
      f[22] = u.hemisphere == 'S' ? 1 : 0;
      break;
    }
  }
}

void put_velocity(std::uint8_t* f, const NavSolution& nav, std::uint8_t format, std::uint8_t units,
                  bool magnetic) {
  const VelocityUnits v = velocity_units(nav.speed_mps, nav.heading_deg, units);
  if (format == 0) {
    // East declination is positive and is subtracted: a true heading of 5 with declination 15
    // gives -10, which wraps to 350. The north and east components below ignore `magnetic` and
    // stay true.
    double heading = nav.heading_deg - (magnetic ? nav.declination_deg : 0.0);
    heading = std::fmod(heading, 360.0);
    if (heading < 0.0) heading += 360.0;
    put16(f + 23, round_to<std::uint16_t>(capped_tenths(v.speed)));
    // Rounding can reach a full circle: 359.996 becomes 36000, and the modulo makes it 0.
    put16(f + 25, static_cast<std::uint16_t>(round_to<std::uint16_t>(heading * 100.0) % 36000));
  } else {
    // Signed tenths in two's complement: 1.5 units southward is -15, sent as FF F1.
    put16(f + 23, static_cast<std::uint16_t>(round_to<std::int16_t>(capped_tenths(v.north))));
    put16(f + 25, static_cast<std::uint16_t>(round_to<std::int16_t>(capped_tenths(v.east))));
    put16(f + 27, 0);
  }
}

template <std::size_t N>
Frame finish(std::array<std::uint8_t, N>& f) {
  f[0] = '$';
  f[1] = '$';
  // The length leaves out the two dollar signs and the length field itself: an 8-byte frame
  // carries 4.
  put16(&f[2], static_cast<std::uint16_t>(N - 4));
  f[N - 1] = kLineFeed;
  // Comes after the other fields are in place, since a later change to a summed byte would make
  // the checksum wrong.
  append_checksum(f, N - 2);
  return Frame(f.begin(), f.end());
}

}  // namespace

Frame make_frame(std::uint8_t type, std::span<const std::uint8_t> body) {
  Frame f(body.size() + 7, 0);
  f[0] = '$';
  f[1] = '$';
  put16(&f[2], static_cast<std::uint16_t>(body.size() + 4));
  f[4] = type;
  std::copy(body.begin(), body.end(), f.begin() + 5);
  f[f.size() - 1] = kLineFeed;
  append_checksum(f, f.size() - 2);
  return f;
}

bool velocity_fits(double speed_mps, double heading_deg, std::uint8_t output_format) {
  // Uses the encoder's own conversion. 910.2 m/s is 3276.72 km/h, whose tenths round to 32767, so
  // it still fits.
  const VelocityUnits v = velocity_units(speed_mps, heading_deg, output_format & 0x0F);
  // Compared in rounded tenths, as the field is written.
  const auto fits = [](double units) { return std::abs(std::round(units * 10.0)) <= kMaxTenths; };
  if ((output_format & 0x10) == 0) return fits(v.speed);
  // The components are tested separately, so direction matters: 920 m/s is 3312 km/h and too much
  // as a speed, but at 45 degrees each part is about 2342.
  return fits(v.north) && fits(v.east);
}

std::string velocity_unit_name(std::uint8_t output_format) {
  static constexpr const char* kNames[] = {"km/h", "mph", "knots", "m/s", "ft/s"};
  const unsigned units = output_format & 0x0Fu;
  return units < 5 ? kNames[units] : "m/s";
}

Frame encode_msg81(const NavSolution& nav, std::uint8_t output_format, bool magnetic) {
  std::array<std::uint8_t, kMsg81Total> f{};
  f[4] = 0x81;
  f[5] = static_cast<std::uint8_t>(output_format & 0x7F);
  f[6] = static_cast<std::uint8_t>((nav.fix_older_5s ? 0x01 : 0) | (nav.fix_older_20s ? 0x02 : 0) |
                                   (nav.dr_fix ? 0x04 : 0) | (nav.fix_2d ? 0x10 : 0));
  put32(&f[7], static_cast<std::uint32_t>(nav.gps.tow_ms));
  // One byte steers both calls: 0x31 means unit 1 (mph), velocity format 1 (north and east) and
  // position format 1 (height in feet).
  put_position(f.data(), nav, static_cast<std::uint8_t>((output_format >> 5) & 3));
  put_velocity(f.data(), nav, static_cast<std::uint8_t>((output_format >> 4) & 1),
               static_cast<std::uint8_t>(output_format & 0x0F), magnetic);
  put16(&f[29], dop_word(nav.pdop));
  put16(&f[31], dop_word(nav.hdop));
  put16(&f[33], dop_word(nav.vdop));
  put16(&f[35], nav.error_estimate);
  // Capped at the channel count, so that the count never points past the satellite list that
  // follows.
  f[37] = std::min<std::uint8_t>(nav.fix_sat_count, kChannelCount);
  std::copy(nav.fix_sat_prn.begin(), nav.fix_sat_prn.end(), f.begin() + 38);
  return finish(f);
}

Frame encode_msg82(const NavSolution& nav, const SetupRecord& in_use, bool time_from_receiver) {
  std::array<std::uint8_t, kMsg82Total> f{};
  f[4] = 0x82;
  std::int64_t ms = nav.utc_ms;
  f[5] = 1;
  if (in_use.local_time()) {
    // Shifted before the split into calendar fields, so day, month and year roll over too: an
    // offset of -32 quarter hours takes off 8 hours.
    ms += std::int64_t{in_use.local_offset} * 15 * 60 * 1000;
    f[5] = 2;
  }
  const UtcFields t = utc_fields(ms);
  put16(&f[6], static_cast<std::uint16_t>(std::clamp(t.year, 0, 65535)));
  f[8] = static_cast<std::uint8_t>(t.month);
  f[9] = static_cast<std::uint8_t>(t.day);
  f[10] = static_cast<std::uint8_t>(t.hour);
  f[11] = static_cast<std::uint8_t>(t.minute);
  f[12] = static_cast<std::uint8_t>(t.second);
  // Until the first fix the time runs on the receiver's clock, with no UTC correction yet.
  f[13] = time_from_receiver ? 0x05 : 0x00;
  return finish(f);
}

Frame encode_msg83(const Tracking& tracking) {
  std::array<std::uint8_t, kMsg83Total> f{};
  f[4] = 0x83;
  put32(&f[6], tracking.almanac_flags);
  f[10] = tracking.sats_above_mask;
  f[11] = tracking.sats_tracked;
  for (std::size_t k = 0; k < kChannelCount; ++k) {
    const ChannelState& c = tracking.channel[k];
    // Channel records are six bytes each from byte 12, so channel 2 starts at byte 24. Unused
    // channels are sent as well.
    std::uint8_t* at = &f[12 + 6 * k];
    at[0] = c.state;
    at[1] = c.prn;
    at[2] = c.signal;
    at[3] = c.elevation;
    at[4] = c.azimuth;
    at[5] = c.accuracy;
  }
  return finish(f);
}

Frame encode_msg84(const Health& h) {
  std::array<std::uint8_t, kMsg84Total> f{};
  f[4] = 0x84;
  f[6] = h.sw_version_major;
  f[7] = h.sw_version_minor;
  put16(&f[8], h.almanac_age);
  f[10] = h.receiver_mode;
  f[11] = static_cast<std::uint8_t>((h.no_first_fix ? 0x02 : 0) | (h.nvram_setups ? 0x08 : 0));
  // A negative offset keeps its two's complement bits through the cast.
  put16(&f[12], static_cast<std::uint16_t>(h.tcxo_offset));
  return finish(f);
}

Frame encode_msg85(std::uint8_t sub_type, const SetupRecord& record) {
  std::array<std::uint8_t, kMsg85Total> f{};
  f[4] = 0x85;
  f[5] = sub_type;
  write_setup_record(record, std::span<std::uint8_t, kSetupRecordSize>(&f[6], kSetupRecordSize));
  return finish(f);
}

Frame encode_msg86(std::span<const std::uint8_t, 1032> almanac_frame) {
  std::array<std::uint8_t, kMsg86Total> f{};
  // Header, checksum and line feed are copied along but written anew by finish(); the stored
  // checksum need not match once byte 5 has changed.
  std::copy(almanac_frame.begin(), almanac_frame.end(), f.begin());
  f[4] = 0x86;
  f[5] = 0x00;
  return finish(f);
}

Frame encode_announcement(std::uint8_t sub_type) {
  std::array<std::uint8_t, 8> f{};
  f[4] = 0x01;
  f[5] = sub_type;
  return finish(f);
}

}  // namespace qx::rxsim
