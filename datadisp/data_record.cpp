/*
 * Builds the text lines of a data log record, one item per call. data_log_item_text splits the
 * output_format bits once at its top, then a switch formats the item from the receiver state.
 * Those bits decide which of the position items 0 to 2 and the velocity items 15 to 17 have a
 * line. Texts the main screen has already made come in through main_screen_texts, which a caller
 * runs first.
 */
#include "data_record.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "main_screen.h"

namespace qx::datadisp {

namespace {

__attribute__((format(printf, 2, 3))) void append(std::string& out, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text would have, not what it stored: a 300-character
  // text gives n = 300, and the min below keeps 255. A negative result is an encoding error and
  // adds nothing.
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Every format here is far shorter than the buffer; a longer text would be cut, never overrun.
  if (n > 0) out.append(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
}

std::string line(std::string_view label, std::string_view text) {
  std::string out(label);
  out += text;
  out += "\r\n";
  return out;
}

}  // namespace

// The nine views are filled by position and share one type, so a swapped pair would still compile;
// keep this order equal to the struct's. The views own no characters.
MainScreenTexts main_screen_texts(const MainScreen& screen) {
  MainScreenTexts texts{screen.fix_time(), screen.utc_time(),  screen.fix(),
                        screen.mode(),     screen.older_5s(),  screen.older_20s(),
                        screen.rtcm_in(),  screen.rtcm_fix(),  screen.dr(),
                        {}};
  for (int k = 0; k < kChannelCount; ++k) texts.stat[static_cast<std::size_t>(k)] = screen.stat(k);
  return texts;
}

// The caller passes a four-bit value, so 5 to 15 can arrive and must not index the table.
std::string_view velocity_units_text(unsigned index) {
  static constexpr std::array<std::string_view, 5> kUnits{"K/H", "M/H", "KTS", "M/S", "F/S"};
  return index < kUnits.size() ? kUnits[index] : "???";
}

std::optional<std::string> data_log_item_text(int item, const ReceiverState& state,
                                              const MainScreenTexts& texts) {
  const PositionFix& fix = state.position_fix;
  const TrackingStatus& tracking = state.tracking_status;
  const SetupRecord& setup = state.setup_in_use();
  // Example: 0x52 has bit 7 clear, bits 5-6 = 2 (item 1, ECEF), bit 4 = 1 (item 17) and bits 0-3 =
  // 2 (KTS).
  const bool formats_shown = (fix.output_format & 0x80) == 0;
  const int position_format = (fix.output_format >> 5) & 3;
  const int velocity_format = (fix.output_format >> 4) & 1;
  const std::string_view units = velocity_units_text(fix.output_format & 0x0F);
  std::string out;
  switch (item) {
    case 0:
      if (!formats_shown || position_format > 1) return std::nullopt;
      out = position_format == 0 ? "L/L/A/Mt = " : "L/L/A/Ft = ";
      // A stored 374221234 becomes 37.4221234, and %lf prints it with six decimals as 37.422123.
      // The third value is printed unscaled.
      append(out, "%lf %lf %ld\r\n", fix.position_a * 1e-7, fix.position_b * 1e-7,
             static_cast<long>(fix.position_c));
      return out;
    case 1:
      if (!formats_shown || position_format != 2) return std::nullopt;
      out = "ECEF X/Y/Z = ";
      append(out, "%ld %ld %ld\r\n", static_cast<long>(fix.position_a),
             static_cast<long>(fix.position_b), static_cast<long>(fix.position_c));
      return out;
    case 2:
      if (!formats_shown || position_format != 3) return std::nullopt;
      out = "UTM = ";
      append(out, "%ld%c %ld %d %d\r\n", static_cast<long>(fix.position_a),
             fix.utm_south == 0 ? 'N' : 'S', static_cast<long>(fix.position_b),
             static_cast<int>(fix.utm_altitude), static_cast<int>(fix.utm_zone));
      return out;
    case 3: {
      append(out, "%d sats in fix = ", static_cast<int>(fix.fix_sat_count));
      // The line's heading gives the reported count as it is, but the loop stops at the array's
      // size, so a larger count cannot read past the end.
      const std::size_t count =
          fix.fix_sat_count < fix.fix_sat_prn.size() ? fix.fix_sat_count : fix.fix_sat_prn.size();
      for (std::size_t i = 0; i < count; ++i) append(out, "%02d ", static_cast<int>(fix.fix_sat_prn[i]));
      out += "\r\n";
      return out;
    }
    case 4:
      append(out, "Sats above mask = %d\r\n", static_cast<int>(tracking.sats_above_mask));
      return out;
    case 5:
      append(out, "Sats tracked = %d\r\n", static_cast<int>(tracking.sats_tracked));
      return out;
    case 6:
      // Items 6 to 10 use six characters per channel, and label and padding together put the last
      // digits in the same columns. Change a width in one of them and the rows no longer line up.
      out = "Sats  =  ";
      for (const ChannelStatus& c : tracking.channel) append(out, " %02d   ", static_cast<int>(c.prn));
      out += "\r\n";
      return out;
    case 7:
      out = "Sig   = ";
      for (const ChannelStatus& c : tracking.channel) append(out, " %03d  ", static_cast<int>(c.signal));
      out += "\r\n";
      return out;
    case 8:
      out = "Az    =  ";
      for (const ChannelStatus& c : tracking.channel) append(out, "%03.0f   ", static_cast<double>(c.azimuth));
      out += "\r\n";
      return out;
    case 9:
      out = "El    =  ";
      for (const ChannelStatus& c : tracking.channel) append(out, " %02d   ", static_cast<int>(c.elevation));
      out += "\r\n";
      return out;
    case 10:
      out = "Acy   = ";
      for (const ChannelStatus& c : tracking.channel) append(out, " %03d  ", static_cast<int>(c.accuracy));
      out += "\r\n";
      return out;
    case 11:
      out = "Stat  =  ";
      for (std::string_view stat : texts.stat) {
        out += stat;
        out += "  ";
      }
      out += "\r\n";
      return out;
    case 12:
      append(out, "PDOP = %.2f\r\n", static_cast<double>(fix.pdop));
      return out;
    case 13:
      append(out, "HDOP = %.2f\r\n", static_cast<double>(fix.hdop));
      return out;
    case 14:
      append(out, "VDOP = %.2f\r\n", static_cast<double>(fix.vdop));
      return out;
    case 15:
      if (!formats_shown || velocity_format != 0) return std::nullopt;
      // A string_view need not end in a NUL, so its length goes along as the precision, which must
      // be an int.
      append(out, "Speed = %.1f %.*s\r\n", fix.velocity_a * 0.1, static_cast<int>(units.size()),
             units.data());
      return out;
    case 16:
      if (!formats_shown || velocity_format != 0) return std::nullopt;
      append(out, "Heading = %.2f\r\n", fix.velocity_b * 0.01);
      return out;
    case 17:
      if (!formats_shown || velocity_format != 1) return std::nullopt;
      // The first two fields hold speed and heading in the other velocity format, so here they
      // pass through velocity_signed first. The zero padding counts the sign: -12 prints as -012.
      append(out, "North East Down = %04d %04d %04d %.*s\r\n",
             static_cast<int>(velocity_signed(fix.velocity_a)),
             static_cast<int>(velocity_signed(fix.velocity_b)), static_cast<int>(fix.velocity_c),
             static_cast<int>(units.size()), units.data());
      return out;
    case 18:
      return line("Fix time = ", texts.fix_time);
    case 19:
      return line("UTC time = ", texts.utc_time);
    case 20:
      return line("2D/3D fix = ", texts.fix);
    case 21:
      return line("Mode = ", texts.mode);
    case 22:
      return line("Fix 5 seconds old = ", texts.older_5s);
    case 23:
      return line("Fix 20 seconds old = ", texts.older_20s);
    case 24:
      return line("RTCM in = ", texts.rtcm_in);
    case 25:
      return line("RTCM fix = ", texts.rtcm_fix);
    case 26:
      append(out, "Mask angle = %d degrees\r\n", static_cast<int>(setup.mask_angle));
      return out;
    case 27:
      append(out, "Minimum Signal = %d\r\n", static_cast<int>(setup.min_signal));
      return out;
    case 28:
      return line("DR fix = ", texts.dr);
    case 29:
      append(out, "PDOP cutoff = %d\r\n", static_cast<int>(setup.pdop_cutoff));
      return out;
    // A number outside 0..29 gives the same empty result as an item without a line, so callers
    // cannot tell the two apart.
    default:
      return std::nullopt;
  }
}

}  // namespace qx::datadisp
