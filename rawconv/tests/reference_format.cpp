/*
 * Builds the expected report and PVT lines of an epoch piece by piece through snprintf, favouring
 * plainness over speed. pvt_items makes the part both lines share, and the report line puts the
 * time of day before it and the channels, fix and DOPs after it. Nothing is kept between calls.
 */
#include "reference_format.h"

#include <cstdio>

namespace qx::rawconv::test {

namespace {

template <typename... Args>
void add(std::string& line, const char* format, Args... args) {
  char text[128];
  // snprintf returns the length without the terminator, so each piece must stay below 128
  // characters.
  const int n = std::snprintf(text, sizeof text, format, args...);
  line.append(text, static_cast<std::size_t>(n));
}

std::string pvt_items(const EpochState& s) {
  std::string line;
  add(line, "%8.1lf", s.tow * 0.001);
  if (s.position_format == 0x00 || s.position_format == 0x20) {
    add(line, "%10.5lf %10.5lf %5ld", s.pos_a * 1e-7, s.pos_b * 1e-7, static_cast<long>(s.pos_c));
  } else {
    add(line, " %8ld %8ld %8ld", static_cast<long>(s.pos_a), static_cast<long>(s.pos_b),
        static_cast<long>(s.pos_c));
  }
  if (s.velocity_format != 0) {
    add(line, " %4d %4d %4d", s.vel_a / 10, s.vel_b / 10, s.vel_c / 10);
  } else {
    // The second velocity field is read as unsigned here: 36000 is held as -29536 and prints as
    // 360.0.
    add(line, " %8.1lf %5.1lf", s.vel_a * 0.1, static_cast<std::uint16_t>(s.vel_b) * 0.01);
  }
  return line;
}

void add_dop(std::string& line, float dop, const char* format, const char* capped) {
  // Rounds half up, so 99.49 gives 99, while 99.5 becomes 100 and takes the capped text.
  const int t = static_cast<int>(dop + 0.5);
  if (t < 100) {
    add(line, format, t);
  } else {
    line += capped;
  }
}

}  // namespace

std::string reference_report_line(const EpochState& s) {
  std::string line;
  add(line, "%5ld ", static_cast<long>(s.tod));
  line += pvt_items(s);
  for (const ChannelState& c : s.channel) {
    if (c.state != 0) {
      add(line, " %02x/%02d/%02d", c.state, c.prn, c.signal / 3u);
    } else {
      line += " 00/00/00";
    }
  }
  add(line, " %1d/%1d/%02d/%02d", s.new_fix, s.dr, s.fix_sats, s.tracked);
  for (unsigned i = 0; i < s.fix_sats && i < EpochState::kFixPrns; ++i)
    add(line, "/%02d", s.fix_prn[i]);
  add_dop(line, s.pdop, " %02d/", " 99/");
  add_dop(line, s.hdop, "%02d/", "99/");
  add_dop(line, s.vdop, "%02d/", "99/");
  if (s.err < 1000) {
    add(line, "%03d", s.err);
  } else {
    line += "999";
  }
  return line + "\r\n";
}

std::string reference_pvt_line(const EpochState& s) { return pvt_items(s) + "\r\n"; }

}  // namespace qx::rawconv::test
