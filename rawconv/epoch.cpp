/*
 * Turns one epoch into its report line and its PVT line. Time, position and velocity are written
 * once, into the report line, and copied from there; channels, fix, DOPs and error follow in the
 * report line alone. Each item writer takes the end of the text so far and returns the new end, so
 * the order of the calls is the order of the columns.
 */
#include "epoch.h"

#include <algorithm>
#include <cstring>

#include "text_format.h"

namespace qx::rawconv {

namespace {

// Two digits hold at most 99, so 99.5, which rounds to 100, is shown as 99.
char* put_dop(char* out, float dop) {
  const int t = rounded_dop(dop);
  if (t >= 100) {
    std::memcpy(out, "99", 2);
    return out + 2;
  }
  return put_02d(out, static_cast<unsigned>(t));
}

char* put_line_end(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// "%8.1lf" of tow x 0.001, the time item shared by both lines.
char* put_tow(char* out, std::int32_t tow) { return put_scaled<3, 1>(out, tow, 0.001, 8); }

// Time of week, position and velocity: the whole PVT line but its end.
char* put_pvt_items(const EpochState& s, char* out) {
  out = put_tow(out, s.tow);
  if (s.position_format == kPositionEcef || s.position_format == kPositionUtm) {
    *out++ = ' ';
    out = put_int(out, s.pos_a, 8);
    *out++ = ' ';
    out = put_int(out, s.pos_b, 8);
    *out++ = ' ';
    out = put_int(out, s.pos_c, 8);
  } else {
    // No blank is put before this item: its field of ten makes the gap, so 523456789 gives two
    // blanks and 52.34568.
    out = put_scaled<7, 5>(out, s.pos_a, 1e-7, 10);
    *out++ = ' ';
    out = put_scaled<7, 5>(out, s.pos_b, 1e-7, 10);
    *out++ = ' ';
    out = put_int(out, s.pos_c, 5);
  }
  if (s.velocity_format != 0) {
    *out++ = ' ';
    // The division drops the last digit without rounding: 129 gives 12.
    out = put_int(out, s.vel_a / 10, 4);
    *out++ = ' ';
    out = put_int(out, s.vel_b / 10, 4);
    *out++ = ' ';
    out = put_int(out, s.vel_c / 10, 4);
  } else {
    *out++ = ' ';
    out = put_scaled<1, 1>(out, s.vel_a, 0.1, 8);
    *out++ = ' ';
    // The cast reads the 16 bits as unsigned: a stored -29536 becomes 36000 and is shown as 360.0.
    out = put_scaled<2, 1>(out, static_cast<std::uint16_t>(s.vel_b), 0.01, 5);
  }
  return out;
}

}  // namespace

int rounded_dop(float dop) { return static_cast<int>(dop + 0.5); }

LineEnds format_epoch(const EpochState& s, char* report, char* pvt) {
  char* out = put_int(report, s.tod, 5);
  *out++ = ' ';
  // The shared part starts after the tod item and its blank, which the PVT line does not have.
  char* const shared = out;
  out = put_pvt_items(s, out);
  const std::size_t shared_length = static_cast<std::size_t>(out - shared);
  std::memcpy(pvt, shared, shared_length);
  char* const pvt_end = put_line_end(pvt + shared_length);

  for (const ChannelState& c : s.channel) {
    if (c.state == 0) {
      // An idle channel takes the same nine characters as a busy one, which keeps the columns in
      // place.
      std::memcpy(out, " 00/00/00", 9);
      out += 9;
      continue;
    }
    *out++ = ' ';
    out = put_02x(out, c.state);
    *out++ = '/';
    out = put_02d(out, c.prn);
    *out++ = '/';
    out = put_02d(out, c.signal / 3u);
  }
  *out++ = ' ';
  *out++ = static_cast<char>('0' + s.new_fix);
  *out++ = '/';
  *out++ = static_cast<char>('0' + s.dr);
  *out++ = '/';
  out = put_02d(out, s.fix_sats);
  *out++ = '/';
  out = put_02d(out, s.tracked);
  // The satellite count above is printed as it is, but the list stops at the PRNs the state has
  // room for.
  const std::size_t prns = std::min<std::size_t>(s.fix_sats, EpochState::kFixPrns);
  for (std::size_t i = 0; i < prns; ++i) {
    *out++ = '/';
    out = put_02d(out, s.fix_prn[i]);
  }
  *out++ = ' ';
  out = put_dop(out, s.pdop);
  *out++ = '/';
  out = put_dop(out, s.hdop);
  *out++ = '/';
  out = put_dop(out, s.vdop);
  *out++ = '/';
  // Three digits hold at most 999, so 1000 and more are shown as 999.
  if (s.err < 1000) {
    out = put_03d(out, s.err);
  } else {
    std::memcpy(out, "999", 3);
    out += 3;
  }
  return LineEnds{put_line_end(out), pvt_end};
}

std::string_view report_header() {
  static constexpr std::string_view kHeader =
      " REP     POS\r\n"
      " tod     tow               POS                   VEL                                10 "
      "channels of status/prn/(snr/3)                              f/d/fs/ns fix-sats "
      "pdop/hdop/vdop/err\r\n"
      "------------------------------------------------------------------------------------------"
      "--------------------------------------------------------------------------------------------"
      "--"
      "\r\n";
  return kHeader;
}

}  // namespace qx::rawconv
