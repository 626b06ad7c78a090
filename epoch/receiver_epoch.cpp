/*
 * Gathers receiver frames into an Epoch and reads the setup record and fix kind back out of it.
 * add_to_epoch picks a decoder by the type byte, and each decoder writes its own fields at fixed
 * offsets. The fix and time decoders set bits in `have`; the tracking decoder tests and clears
 * them, and is the one that can report a completed epoch. The Epoch is reused from frame to frame,
 * so a field keeps its value until another frame of its type replaces it.
 */
#include "receiver_epoch.h"

#include <algorithm>

#include "frame.h"

namespace qx {

namespace {

constexpr std::uint16_t kHaveFix = 0x01;
constexpr std::uint16_t kHaveTime = 0x02;
constexpr std::uint8_t kNvramSetups = 0x08;  // type 84 byte 11 bit 3

float read_dop(const std::uint8_t* b) { return static_cast<float>(read_be16(b) * 0.01); }

// Each decoder returns true when its frame completes an epoch.
bool decode_fix(Epoch& e, const std::uint8_t* f) {
  e.output_format = f[5];
  e.position_format = f[5] & 0x60;
  e.velocity_format = f[5] & kVelocityNed;
  e.fix_flags = f[6];
  e.dr = (f[6] >> 2) & 1;
  e.tow = read_be32s(f + 7);
  // Compared before previous_tow is overwritten on the next line; in the other order new_fix would
  // always be 0.
  e.new_fix = e.tow != e.previous_tow ? 1 : 0;
  e.previous_tow = e.tow;
  e.pos_a = read_be32s(f + 11);
  e.pos_b = read_be32s(f + 15);
  // UTM has a 16-bit altitude here because bytes 21 and 22 carry the zone and hemisphere; in the
  // other formats they are the low half of pos_c.
  e.pos_c = e.position_format == kPositionUtm ? read_be16s(f + 19) : read_be32s(f + 19);
  e.utm_zone = f[21];
  e.utm_south = f[22];
  e.vel_a = read_be16s(f + 23);
  e.vel_b = read_be16s(f + 25);
  e.vel_c = read_be16s(f + 27);
  e.pdop = read_dop(f + 29);
  e.hdop = read_dop(f + 31);
  e.vdop = read_dop(f + 33);
  e.err = read_be16(f + 35);
  e.fix_sats = f[37];
  std::copy_n(f + 38, Epoch::kFixPrns, e.fix_prn.begin());
  e.have |= kHaveFix;
  return false;
}

bool decode_time(Epoch& e, const std::uint8_t* f) {
  e.time_kind = f[5];
  e.year = read_be16(f + 6);
  e.month = f[8];
  e.day = f[9];
  e.hour = f[10];
  e.minute = f[11];
  e.second = f[12];
  e.tod = (f[10] * 60 + f[11]) * 60 + f[12];
  e.have |= kHaveTime;
  return false;
}

bool decode_tracking(Epoch& e, const std::uint8_t* f) {
  const bool complete = e.have == (kHaveFix | kHaveTime);
  // Cleared on both paths, so a fix or time left without its partner cannot pair with one that
  // comes after this frame.
  e.have = 0;
  if (!complete) return false;
  e.above_mask = f[10];
  e.tracked = f[11];
  for (std::size_t k = 0; k < Epoch::kChannels; ++k) {
    const std::uint8_t* c = f + 12 + 6 * k;
    e.channel[k] = EpochChannel{c[0], c[1], c[2], c[3], c[4], c[5]};
  }
  return true;
}

bool decode_health(Epoch& e, const std::uint8_t* f) {
  e.mode_seen = true;
  e.receiver_mode = f[10];
  e.health_flags = f[11];
  e.sw_major = f[6];
  e.sw_minor = f[7];
  return false;
}

bool decode_setup(Epoch& e, const std::uint8_t* f) {
  const std::uint8_t sub_type = f[5];
  // setups and setup_seen have two entries, so a higher sub-type must not reach the indexing
  // below.
  if (sub_type > 1) return false;
  EpochSetup& s = e.setups[sub_type];
  std::copy_n(f + 6, s.rates.size(), s.rates.begin());
  // Offsets west of UTC are negative: byte 0xF4 becomes -12 quarters, which is -3 hours.
  s.local_offset = static_cast<std::int8_t>(f[15]);
  s.nav_mode = f[20];
  s.magnetic_heading = (f[21] & 0x01) != 0;
  s.local_time = (f[21] & 0x02) != 0;
  e.setup_seen[sub_type] = true;
  e.latest_setup = sub_type;
  return false;
}

struct Decoder {
  std::uint8_t type;
  std::size_t total;
  bool (*decode)(Epoch&, const std::uint8_t*);
};

// Ordered by how often the types come: the three epoch types first.
constexpr Decoder kDecoders[] = {
    {0x81, kMsg81Total, decode_fix},     {0x82, kMsg82Total, decode_time},
    {0x83, kMsg83Total, decode_tracking}, {0x84, kMsg84Total, decode_health},
    {0x85, kMsg85Total, decode_setup},
};

}  // namespace

bool add_to_epoch(Epoch& epoch, std::span<const std::uint8_t> frame) {
  if (frame.size() < 5) return false;
  for (const Decoder& decoder : kDecoders) {
    if (decoder.type == frame[4]) {
      // The length is tested before the decoder runs, because the decoders read at fixed offsets
      // without checking.
      return frame.size() == decoder.total && decoder.decode(epoch, frame.data());
    }
  }
  return false;
}

const EpochSetup* epoch_setup(const Epoch& epoch) {
  if (epoch.mode_seen) {
    const std::size_t in_use = (epoch.health_flags & kNvramSetups) != 0 ? 1 : 0;
    if (epoch.setup_seen[in_use]) return &epoch.setups[in_use];
  }
  if (epoch.setup_seen[epoch.latest_setup]) return &epoch.setups[epoch.latest_setup];
  return nullptr;
}

EpochFix epoch_fix(const Epoch& epoch) {
  EpochFix fix;
  const std::uint8_t f = epoch.fix_flags;
  if ((f & (kFixOlder5s | kFixOlder20s)) != 0) return fix;
  fix.dimensions = (f & kFix2d) != 0 ? 2 : 3;
  if ((f & kFixDeadReckoning) != 0) {
    fix.kind = FixKind::dead_reckoning;
  } else if (epoch.fix_sats == 0 || epoch.fix_sats > Epoch::kFixPrns) {
    // Undoes the 2 or 3 set above, so a result of kind none has 0 dimensions.
    fix.dimensions = 0;
    return fix;
  } else {
    fix.kind = fix.dimensions == 2 ? FixKind::fix_2d : FixKind::fix_3d;
  }
  fix.differential = (f & kFixRtcm) != 0;
  return fix;
}

}  // namespace qx
