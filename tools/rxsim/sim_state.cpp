/*
 * Packs a setup record into its 16 message bytes, unpacks it again, and checks records and output
 * formats against their codes. Writer and reader mirror each other byte for byte, so a changed
 * offset has to change in both. Reading takes any bytes as they are; the range check is a separate
 * call.
 */
#include "sim_state.h"

namespace qx::rxsim {

void write_setup_record(const SetupRecord& r, std::span<std::uint8_t, kSetupRecordSize> out) {
  for (std::size_t i = 0; i < 4; ++i) out[i] = r.rates[i];
  // High byte first: the default 1200 goes out as 0x04, 0xB0.
  out[4] = static_cast<std::uint8_t>(r.pdop_cutoff >> 8);
  out[5] = static_cast<std::uint8_t>(r.pdop_cutoff & 0xFF);
  out[6] = r.mask_angle;
  out[7] = r.min_signal;
  out[8] = r.velocity_averaging;
  out[9] = static_cast<std::uint8_t>(r.local_offset);
  out[10] = r.position_format;
  out[11] = r.map_datum;
  out[12] = r.velocity_format;
  out[13] = r.velocity_units;
  out[14] = r.nav_mode;
  out[15] = r.flags;
}

SetupRecord read_setup_record(std::span<const std::uint8_t, kSetupRecordSize> in) {
  SetupRecord r;
  for (std::size_t i = 0; i < 4; ++i) r.rates[i] = in[i];
  r.pdop_cutoff = static_cast<std::uint16_t>((in[4] << 8) | in[5]);
  r.mask_angle = in[6];
  r.min_signal = in[7];
  r.velocity_averaging = in[8];
  r.local_offset = static_cast<std::int8_t>(in[9]);
  r.position_format = in[10];
  r.map_datum = in[11];
  r.velocity_format = in[12];
  r.velocity_units = in[13];
  r.nav_mode = in[14];
  r.flags = in[15];
  return r;
}

bool setup_record_valid(const SetupRecord& r) {
  // 96 quarter hours is one day either way. The mask 0xE0 refuses flag bits 5 to 7.
  return r.mask_angle <= 89 && r.local_offset >= -96 && r.local_offset <= 96 &&
         r.position_format <= 3 && r.map_datum <= 7 && r.velocity_format <= 1 &&
         r.velocity_units <= 4 && r.nav_mode <= 2 && (r.flags & 0xE0) == 0;
}

bool output_format_valid(std::uint8_t output_format) {
  // Bits 4 to 6 need no test, as each of their values is a velocity or position format.
  return (output_format & 0x80) == 0 && (output_format & 0x0F) <= 4;
}

}  // namespace qx::rxsim
