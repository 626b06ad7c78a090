/*
 * Turns the setup values into a byte image and back. Both directions list the fields one by one,
 * and the image holds no tags or version, so the order and width of each step here must match on
 * the two sides. The numbers go through a writer or reader that handles the low byte first, and
 * the two log names follow as text lines. Parsing fills a copy and hands it over at the end, so a
 * refused image changes nothing.
 */
#include "setup_format.h"

#include <bit>
#include <cmath>
#include <string>
#include <string_view>

namespace qx::datadisp {

namespace {

class Writer {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  // Shifting fixes the byte order whatever the host's own is: 0x1234 with size 2 is stored as 34
  // 12.
  void le(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The cast to the unsigned type of the same width keeps the bit pattern: -22 becomes 0xFFEA and
  // is stored as EA FF.
  void s16(std::int16_t v) { le(static_cast<std::uint16_t>(v), 2); }
  void u16(std::uint16_t v) { le(v, 2); }
  void s32(std::int32_t v) { le(static_cast<std::uint32_t>(v), 4); }
  void f64(double v) { le(std::bit_cast<std::uint64_t>(v), 8); }
  void line(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    u8('\n');
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Does no length check of its own; the size test at the top of parse_setup_file covers the fixed
  // fields, so a new field must also raise kSetupFixedBytes.
  std::uint64_t le(int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint64_t{bytes_[pos_++]} << (8 * i);
    return v;
  }
  std::uint8_t u8() { return bytes_[pos_++]; }
  std::int16_t s16() { return static_cast<std::int16_t>(le(2)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
  std::int32_t s32() { return static_cast<std::int32_t>(le(4)); }
  double f64() {
    const double v = std::bit_cast<double>(le(8));
    return std::isfinite(v) ? v : 0.0;
  }
  std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

bool is_space(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first word of the line that starts at `pos` (white space as C counts it; a NUL ends the
// word, as no file name holds one), cut to kLogNameMax; `pos` moves past the line's '\n'.
std::string first_word_of_line(std::span<const std::uint8_t> text, std::size_t& pos) {
  // The line's end is found first because is_space also accepts '\n': without this bound an empty
  // first line would take the second line's word.
  std::size_t end = pos;
  while (end < text.size() && text[end] != '\n') ++end;
  std::size_t i = pos;
  while (i < end && is_space(text[i])) ++i;
  std::string word;
  while (i < end && !is_space(text[i]) && text[i] != 0 && word.size() < kLogNameMax) {
    word.push_back(static_cast<char>(text[i++]));
  }
  // Continues from the line's end, not from where the word stopped, so characters cut off or left
  // after a blank cannot become the next name. With no '\n' left, `pos` is the text's size and
  // another call gives an empty word.
  pos = end < text.size() ? end + 1 : end;
  return word;
}

}  // namespace

std::vector<std::uint8_t> setup_file_bytes(const SetupValues& v) {
  Writer w;
  w.f64(v.init_latitude);
  w.f64(v.init_longitude);
  w.s32(v.init_ecef_x);
  w.s32(v.init_ecef_y);
  w.s32(v.init_ecef_z);
  w.s32(v.init_northing);
  w.u8(v.init_hemisphere.empty() ? 0 : static_cast<std::uint8_t>(v.init_hemisphere[0]));
  w.s32(v.init_easting);
  w.s32(v.init_altitude);
  w.s16(v.init_zone);
  for (std::int16_t rate : {v.rate_81, v.rate_82, v.rate_83, v.rate_84}) w.s16(rate);
  w.s16(v.pdop_cutoff);
  w.s16(v.mask_angle);
  w.u16(v.setup_store);
  w.s16(v.min_signal);
  w.s16(v.velocity_averaging);
  w.u16(v.position_format);
  w.u16(v.map_datum);
  w.u16(v.velocity_format);
  w.u16(v.velocity_units);
  w.u16(v.magnetic_heading);
  w.u16(v.nav_mode);
  w.s16(v.local_offset);
  w.u16(v.local_time);
  w.u16(v.dead_reckoning);
  w.u16(v.force_altitude);
  w.line(v.raw_log_name);
  w.line(v.data_log_name);
  return w.take();
}

bool parse_setup_file(std::span<const std::uint8_t> bytes, SetupValues& values) {
  if (bytes.size() < kSetupFixedBytes) return false;
  // Starts from the present values so that the clock fields, which the image lacks, survive the
  // final assignment.
  SetupValues v = values;
  Reader r(bytes);
  v.init_latitude = r.f64();
  v.init_longitude = r.f64();
  v.init_ecef_x = r.s32();
  v.init_ecef_y = r.s32();
  v.init_ecef_z = r.s32();
  v.init_northing = r.s32();
  const std::uint8_t hemisphere = r.u8();
  v.init_hemisphere.clear();
  if (hemisphere == 'N' || hemisphere == 'S') v.init_hemisphere.push_back(static_cast<char>(hemisphere));
  v.init_easting = r.s32();
  v.init_altitude = r.s32();
  v.init_zone = r.s16();
  v.rate_81 = r.s16();
  v.rate_82 = r.s16();
  v.rate_83 = r.s16();
  v.rate_84 = r.s16();
  v.pdop_cutoff = r.s16();
  v.mask_angle = r.s16();
  v.setup_store = r.u16();
  v.min_signal = r.s16();
  v.velocity_averaging = r.s16();
  v.position_format = r.u16();
  v.map_datum = r.u16();
  v.velocity_format = r.u16();
  v.velocity_units = r.u16();
  v.magnetic_heading = r.u16();
  v.nav_mode = r.u16();
  v.local_offset = r.s16();
  v.local_time = r.u16();
  v.dead_reckoning = r.u16();
  v.force_altitude = r.u16();
  const std::span<const std::uint8_t> names = r.rest();
  std::size_t pos = 0;
  v.raw_log_name = first_word_of_line(names, pos);
  v.data_log_name = first_word_of_line(names, pos);
  values = std::move(v);
  return true;
}

}  // namespace qx::datadisp
