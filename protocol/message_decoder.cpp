/*
 * Turns one checked frame into fields of ReceiverState, or into a call through one of the links.
 * decode_message looks up the type byte in kDecoders, compares the frame's size with the entry's
 * layout length and only then calls the decoder, which reads fixed offsets without checks of its
 * own. The decoders for 81 to 85 write their fields first and raise the updated flag afterwards.
 * Type 85 also chooses again which message's flag triggers a redraw, and take_redraw consumes that
 * flag.
 */
#include "message_decoder.h"

#include <array>
#include <initializer_list>

#include "commands.h"
#include "frame.h"

namespace qx {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The flag of `state` (const or not) that `flag` names.
template <typename State>
auto& flag_of(State& state, MessageFlag flag) {
  // msg83 leaves the switch for the return below it, so that every path returns a reference, even
  // for a value outside the enumeration.
  switch (flag) {
    case MessageFlag::msg81: return state.msg81_updated;
    case MessageFlag::msg82: return state.msg82_updated;
    case MessageFlag::msg84: return state.msg84_updated;
    case MessageFlag::msg83: break;
  }
  return state.msg83_updated;
}

std::uint16_t bit(std::uint8_t byte, int n) { return static_cast<std::uint16_t>((byte >> n) & 1); }
float hundredths(const std::uint8_t* b) { return static_cast<float>(read_be16(b) * 0.01); }

// Bits 0, 1, 2 ... of `byte` into `fields`, in bit order (each 0 or 1).
void unpack_bits(std::uint8_t byte, std::initializer_list<std::uint16_t*> fields) {
  // The position in the list is the bit number, so reordering the fields at a call changes their
  // meaning; bits beyond the list are ignored.
  int n = 0;
  for (std::uint16_t* field : fields) *field = bit(byte, n++);
}

// Consecutive single-byte fields starting at `from`, one byte each.
void unpack_bytes(const std::uint8_t* from, std::initializer_list<std::uint16_t*> fields) {
  for (std::uint16_t* field : fields) *field = *from++;
}

void decode_msg81(Bytes f, ReceiverState& state, const DecoderLinks&) {
  PositionFix& p = state.position_fix;
  p.output_format = f[5];
  unpack_bits(f[6], {&p.fix_older_5s, &p.fix_older_20s, &p.dr_fix, &p.rtcm_fix, &p.fix_2d});
  p.fix_tow = read_be32(&f[7]) * 0.001;
  p.position_a = read_be32s(&f[11]);
  p.position_b = read_be32s(&f[15]);
  // Bytes 19 to 22 are stored under both readings whatever output_format holds, so a user of these
  // fields has to look at the format first.
  p.position_c = read_be32s(&f[19]);
  // In the UTM format the bytes of position_c carry altitude, zone and hemisphere instead.
  p.utm_altitude = read_be16s(&f[19]);
  p.utm_zone = f[21];
  p.utm_south = f[22];
  p.velocity_a = read_be16(&f[23]);
  p.velocity_b = read_be16(&f[25]);
  // Unlike the two velocity fields before it, this one is signed.
  p.velocity_c = read_be16s(&f[27]);
  p.pdop = hundredths(&f[29]);
  p.hdop = hundredths(&f[31]);
  p.vdop = hundredths(&f[33]);
  p.error_estimate = read_be16(&f[35]);
  p.fix_sat_count = f[37];
  // The array's size sets how many bytes are read; offsets 38 to 47 lie before the checksum of a
  // 50-byte frame, which is room for ten.
  for (std::size_t i = 0; i < p.fix_sat_prn.size(); ++i) p.fix_sat_prn[i] = f[38 + i];
  state.msg81_updated = 1;
}

void decode_msg82(Bytes f, ReceiverState& state, const DecoderLinks&) {
  TimeDate& t = state.time_date;
  t.time_kind = f[5];
  t.year = read_be16(&f[6]);
  unpack_bytes(&f[8], {&t.month, &t.day, &t.hour, &t.minute, &t.second});
  unpack_bits(f[13], {&t.time_from_receiver, &t.correction_old, &t.no_utc_correction});
  state.msg82_updated = 1;
}

void decode_msg83(Bytes f, ReceiverState& state, const DecoderLinks&) {
  TrackingStatus& t = state.tracking_status;
  // PRN 1 is bit 7 of byte 6, PRN 8 bit 0 of byte 6, ... PRN 32 bit 0 of byte 9.
  t.almanac_flag_text.assign(kPrnCount, ' ');
  for (std::size_t i = 0; i < kPrnCount; ++i) {
    // For PRN 10, i is 9: byte 7, bit 6.
    t.almanac_flag[i] = bit(f[6 + i / 8], 7 - static_cast<int>(i % 8));
    if (t.almanac_flag[i] != 0) t.almanac_flag_text[i] = 'A';
  }
  t.sats_above_mask = f[10];
  t.sats_tracked = f[11];
  for (std::size_t k = 0; k < kChannelCount; ++k) {
    // Six bytes per channel from offset 12: channel index 1 starts at 18, and ten channels end at
    // 71, just before the checksum of a 74-byte frame.
    const std::uint8_t* c = &f[12 + 6 * k];
    ChannelStatus& ch = t.channel[k];
    unpack_bytes(c, {&ch.channel_state, &ch.prn, &ch.signal, &ch.elevation});
    // The largest byte, 255, gives 357 degrees.
    ch.azimuth = static_cast<float>(c[4] * 1.4);  // units of 1.4 degree
    ch.accuracy = c[5];
  }
  state.msg83_updated = 1;
}

void decode_msg84(Bytes f, ReceiverState& state, const DecoderLinks&) {
  ReceiverHealth& h = state.receiver_health;
  h.sw_version_major = f[6];
  h.sw_version_minor = f[7];
  h.almanac_age = read_be16(&f[8]);
  h.receiver_mode = f[10];
  // Seven fields take bits 0 to 6; bit 7 is not stored.
  unpack_bits(f[11], {&h.watchdog_fired, &h.no_first_fix, &h.rtcm_input, &h.nvram_setups,
                      &h.oscillator_off, &h.ram_checksum_fail, &h.nvram_checksum_fail});
  h.tcxo_offset = read_be16s(&f[12]);
  state.msg84_updated = 1;
}

void decode_msg85(Bytes f, ReceiverState& state, const DecoderLinks&) {
  const std::uint8_t sub_type = f[5];
  // The sub-type indexes both setup_record and setup_updated below, so anything above 1 has to
  // leave before that.
  if (sub_type > 1) return;
  SetupRecord& r = state.setup_record[sub_type];
  unpack_bytes(&f[6], {&r.rate_81, &r.rate_82, &r.rate_83, &r.rate_84});
  r.pdop_cutoff = hundredths(&f[10]);
  unpack_bytes(&f[12], {&r.mask_angle, &r.min_signal, &r.velocity_averaging});
  // The cast to a signed byte must come before the scaling: 0xEC is -20 quarter hours, so -5.0,
  // where the unsigned value would give 59.
  r.local_offset = static_cast<float>(static_cast<std::int8_t>(f[15]) * 0.25);  // quarter hours
  unpack_bytes(&f[16], {&r.position_format, &r.map_datum, &r.velocity_format, &r.velocity_units,
                        &r.nav_mode});
  // Bits 4..7 are not decoded.
  unpack_bits(f[21], {&r.magnetic_heading, &r.local_time, &r.dead_reckoning, &r.force_altitude});
  state.setup_updated[sub_type] = 1;
  // Chosen after the record is stored, so that new rates count at once; the record in use is asked
  // for, which need not be the one just decoded.
  state.redraw_trigger = choose_redraw_trigger(state.setup_in_use());
}

void decode_msg86(Bytes f, ReceiverState&, const DecoderLinks& links) {
  if (links.almanac != nullptr) links.almanac->store_almanac(f);
}

// The receiver asks for one of its setup records to be requested back.
void decode_msg01(Bytes f, ReceiverState&, const DecoderLinks& links) {
  const std::uint8_t sub_type = f[5];
  // Without a reply link nothing is sent, so nothing is shown on the traffic indicator either.
  if (sub_type > 1 || links.reply == nullptr) return;
  CommandFrame request = message_request(0x85, sub_type);
  // The checksum has to be in place before the span is written and shown.
  store_checksum(request);
  links.reply->write_reply(request.span());
  if (links.traffic != nullptr) {
    links.traffic->traffic_indicator_show(request.span(), TrafficDirection::sent);
  }
}

// Ties a type byte to its decoder and to the size check that protects the decoder's fixed offsets;
// a decoder that reads further needs a larger layout_length.
struct DecoderEntry {
  std::uint8_t type;
  std::size_t layout_length;  // the shortest frame the decoder may read
  void (*decode)(Bytes, ReceiverState&, const DecoderLinks&);
};

constexpr std::array<DecoderEntry, 7> kDecoders{{
    {0x81, kMsg81Total, decode_msg81},
    {0x82, kMsg82Total, decode_msg82},
    {0x83, kMsg83Total, decode_msg83},
    {0x84, kMsg84Total, decode_msg84},
    {0x85, kMsg85Total, decode_msg85},
    {0x86, kMsg86Total, decode_msg86},
    {0x01, 8, decode_msg01},  // byte 5, checksum, line feed
}};

// Returns a pointer into the constant table, or null for a type that has no decoder.
const DecoderEntry* find_decoder(std::uint8_t type) {
  for (const DecoderEntry& entry : kDecoders) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

}  // namespace

std::uint16_t& ReceiverState::updated_flag(MessageFlag flag) { return flag_of(*this, flag); }
std::uint16_t ReceiverState::updated_flag(MessageFlag flag) const { return flag_of(*this, flag); }

// Tests and clears in one step, so each raised flag yields true once; the flag then stays 0 until
// something sets it again.
bool ReceiverState::take_redraw() {
  std::uint16_t& flag = redraw_flag();
  if (flag == 0) return false;
  flag = 0;
  return true;
}

std::size_t message_layout_length(std::uint8_t type) {
  const DecoderEntry* entry = find_decoder(type);
  return entry != nullptr ? entry->layout_length : 0;
}

MessageFlag choose_redraw_trigger(const SetupRecord& record) {
  // The smallest number wins the comparisons below, so a rate of 0 has to become large or a
  // message that is switched off would be chosen.
  const auto rate = [](std::uint16_t r) { return r == 0 ? std::uint16_t{255} : r; };
  const std::uint16_t r81 = rate(record.rate_81);
  const std::uint16_t r82 = rate(record.rate_82);
  const std::uint16_t r83 = rate(record.rate_83);
  const std::uint16_t r84 = rate(record.rate_84);
  // Each test leaves out the types already ruled out, and <= settles ties. Rates 1, 0, 5, 0 for 81
  // to 84 become 1, 255, 5, 255 and give msg81; four zeros give msg84.
  if (r84 <= r81 && r84 <= r82 && r84 <= r83) return MessageFlag::msg84;
  if (r83 <= r81 && r83 <= r82) return MessageFlag::msg83;
  if (r82 <= r81) return MessageFlag::msg82;
  return MessageFlag::msg81;
}

std::uint16_t decode_message(std::span<const std::uint8_t> frame, ReceiverState& state,
                             const DecoderLinks& links) {
  // The type byte is at offset 4, so a frame needs at least five bytes before it can be looked up.
  if (frame.size() <= 4) return 1;
  const DecoderEntry* entry = find_decoder(frame[4]);
  if (entry != nullptr && frame.size() >= entry->layout_length) entry->decode(frame, state, links);
  return 1;
}

}  // namespace qx
