// Crafted receiver streams for the export rules, each with the sentences and GPX it must give:
// one table that rawconv's exports and the live bridge are both held to. Every epoch is one
// second: an optional 85, an 81, an 82 and an 83 (two channels tracking), an optional 84; the
// fix is 22.9068 S 43.1729 W, 11 m, 12.3 km/h, four satellites (5, 12, 17, 30), UTC 2026-03-01
// 12:00:ss with GPS - UTC 18 s.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "test_frames.h"

namespace qx::test {

struct CraftedSecond {
  int second = 0;          // the 82's second of 12:00 (may run past 59)
  int fix_second = -1;     // the second whose fix the 81 holds; -1: the 82's own
  int leap = 18;           // GPS - UTC the receiver uses for this 81's time of week
  std::uint8_t flags = 0;  // 81 byte 6
  std::uint8_t sats = 4;   // 81 byte 37
  std::int32_t longitude = -431729000;
  std::uint16_t year = 2026;
  std::optional<std::uint8_t> mode_84;  // an 84 after the 83 with this receiver mode
  std::optional<std::uint8_t> nav_85;   // an 85 (sub-type 0) first, with this navigation mode
  std::uint8_t tracked = 2;  // channels tracking: PRN 17 and 5, then 12 and 30

  CraftedSecond fix_of(int s) const { auto c = *this; c.fix_second = s; return c; }
  CraftedSecond leap_of(int s) const { auto c = *this; c.leap = s; return c; }
  CraftedSecond flags_of(std::uint8_t f) const { auto c = *this; c.flags = f; return c; }
  CraftedSecond sats_of(std::uint8_t n) const { auto c = *this; c.sats = n; return c; }
  CraftedSecond lon_of(std::int32_t l) const { auto c = *this; c.longitude = l; return c; }
  CraftedSecond year_of(std::uint16_t y) const { auto c = *this; c.year = y; return c; }
  CraftedSecond mode_of(std::uint8_t m) const { auto c = *this; c.mode_84 = m; return c; }
  CraftedSecond nav_of(std::uint8_t m) const { auto c = *this; c.nav_85 = m; return c; }
  CraftedSecond tracking(std::uint8_t n) const { auto c = *this; c.tracked = n; return c; }
};

// Second `s` of 12:00, a sound 3D fix with no 84 or 85.
inline CraftedSecond second_at(int s) {
  CraftedSecond c;
  c.second = s;
  return c;
}

inline Bytes crafted_81(const CraftedSecond& s) {
  Bytes f = make_frame(0x81, 50);
  const int fix = s.fix_second < 0 ? s.second : s.fix_second;
  f[6] = s.flags;
  put_be32(f, 7, static_cast<std::uint32_t>((12 * 3600 + fix + s.leap) * 1000));
  put_be32(f, 11, static_cast<std::uint32_t>(-229068000));
  put_be32(f, 15, static_cast<std::uint32_t>(s.longitude));
  put_be32(f, 19, 11);
  put_be16(f, 23, 123);
  put_be16(f, 25, 35990);
  put_be16(f, 29, 150);
  put_be16(f, 31, 120);
  put_be16(f, 33, 90);
  f[37] = s.sats;
  const std::uint8_t prns[] = {5, 12, 17, 30};
  for (std::size_t i = 0; i < 4; ++i) f[38 + i] = prns[i];
  append_checksum(f, f.size() - 2);
  return f;
}

inline Bytes crafted_stream(const std::vector<CraftedSecond>& seconds) {
  Bytes all;
  for (const CraftedSecond& s : seconds) {
    if (s.nav_85) {
      Bytes setup = make_frame(0x85, 24);
      setup[20] = *s.nav_85;
      append_checksum(setup, setup.size() - 2);
      all = concat({all, setup});
    }
    Bytes time = make_frame(0x82, 16);
    time[5] = 1;
    put_be16(time, 6, s.year);
    time[8] = s.year == 0 ? 0 : 3;
    time[9] = s.year == 0 ? 0 : 1;
    time[10] = static_cast<std::uint8_t>(12 + s.second / 3600);
    time[11] = static_cast<std::uint8_t>(s.second / 60 % 60);
    time[12] = static_cast<std::uint8_t>(s.second % 60);
    append_checksum(time, time.size() - 2);
    Bytes track = make_frame(0x83, 74);
    const std::uint8_t channels[4][6] = {{0x83, 17, 120, 45, 255, 2}, {0x83, 5, 90, 10, 1, 5},
                                         {0x83, 12, 105, 60, 80, 3}, {0x83, 30, 80, 20, 150, 4}};
    for (std::size_t k = 0; k < s.tracked && k < 4; ++k)
      for (std::size_t b = 0; b < 6; ++b) track[12 + 6 * k + b] = channels[k][b];
    track[11] = s.tracked;
    append_checksum(track, track.size() - 2);
    all = concat({all, crafted_81(s), time, track});
    if (s.mode_84) {
      Bytes health = make_frame(0x84, 24);
      health[10] = *s.mode_84;
      append_checksum(health, health.size() - 2);
      all = concat({all, health});
    }
  }
  return all;
}

// "hhmmss.00" of 12:00:ss.
inline std::string crafted_time(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "12%02d%02d.00", second / 60 % 60, second % 60);
  return text;
}

// The GGA body of an epoch: a fix (quality 1, 3D with its altitude, or 2D without) or none.
inline std::string crafted_gga(int second, char kind, const char* sats = "04") {
  const std::string t = crafted_time(second);
  const std::string fixed = "GPGGA," + t + ",2254.40800,S,04310.37400,W,1," + sats + ",1.20,";
  if (kind == '3') return fixed + "11.0,M,0.0,M,,";
  if (kind == '2') return fixed + ",M,,M,,";
  return "GPGGA," + t + ",,,,,0," + sats + ",1.20,,M,,M,,";
}

// The GPX lines of a point that the table compares (trkpt, ele, time, fix).
inline std::vector<std::string> crafted_point(int second, const char* fix = "3d",
                                              const char* lon = "-43.1729000") {
  char time[64];
  std::snprintf(time, sizeof time, "<time>2026-03-01T12:%02d:%02dZ</time>", second / 60 % 60,
                second % 60);
  return {std::string("<trkpt lat=\"-22.9068000\" lon=\"") + lon + "\">", "<ele>11.0</ele>",
          time, std::string("<fix>") + fix + "</fix>"};
}

struct CraftedLog {
  const char* legend;
  std::vector<CraftedSecond> seconds;
  std::vector<std::string> gga;     // every GGA body, in order
  std::vector<std::string> others;  // further sentence bodies that must be written
  std::vector<std::string> gpx;     // the GPX lines compared: trkseg, trkpt, ele, time, fix
};

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline std::vector<CraftedLog> crafted_logs() {
  std::vector<CraftedLog> logs;
  const std::vector<std::string> seg{"<trkseg>"};
  const std::vector<std::string> end{"</trkseg>"};
  {
    CraftedLog l{"an 84 that lags its 81s both ways", {}, {}, {}, {}};
    // The first fixes while the 84 still says "collecting ephemeris", then old fixes while it
    // still says "3D fixes".
    l.seconds = {second_at(1).mode_of(2), second_at(2).mode_of(2),
                 second_at(3).flags_of(0x01).mode_of(4), second_at(4).flags_of(0x01).mode_of(4)};
    l.gga = {crafted_gga(1, '3'), crafted_gga(2, '3'), crafted_gga(3, '0'), crafted_gga(4, '0')};
    l.others = {"GPGSA,A,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90",
                "GPGSA,A,1,05,12,17,30,,,,,,,,,1.50,1.20,0.90",
                "GPGSV,1,1,02,17,45,357,40,05,10,001,30",
                "GPRMC," + crafted_time(3) + ",V,,,,,,,010326,,,N"};
    l.gpx = joined({seg, crafted_point(1), crafted_point(2), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"a restart: a fix over 20 s old, no satellite named, an 84 of 3D fixes",
                 {}, {}, {}, {}};
    l.seconds = {second_at(1).mode_of(4),
                 second_at(2).flags_of(0x03).sats_of(0).mode_of(4),
                 second_at(3).flags_of(0x03).sats_of(0).mode_of(4)};
    l.gga = {crafted_gga(1, '3'), crafted_gga(2, '0', "00"), crafted_gga(3, '0', "00")};
    l.others = {"GPGSA,A,1,,,,,,,,,,,,,1.50,1.20,0.90", "GPVTG,,T,,M,,N,,K,N"};
    l.gpx = joined({seg, crafted_point(1), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"0 and 11 satellites named", {}, {}, {}, {}};
    l.seconds = {second_at(1), second_at(2).sats_of(0), second_at(3).sats_of(11), second_at(4)};
    l.gga = {crafted_gga(1, '3'), crafted_gga(2, '0', "00"), crafted_gga(3, '0', "10"),
             crafted_gga(4, '3')};
    l.gpx = joined({seg, crafted_point(1), end, seg, crafted_point(4), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"the 81 of a second paired with the 82 of the next after lost frames",
                 {}, {}, {}, {}};
    l.seconds = {second_at(1), second_at(2), second_at(3), second_at(4),
                 second_at(6).fix_of(5), second_at(7), second_at(8)};
    l.gga = {crafted_gga(1, '3'), crafted_gga(2, '3'), crafted_gga(3, '3'), crafted_gga(4, '3'),
             crafted_gga(6, '0'), crafted_gga(7, '3'), crafted_gga(8, '3')};
    l.others = {"GPRMC," + crafted_time(6) + ",V,,,,,,,010326,,,N",
                "GPZDA," + crafted_time(6) + ",01,03,2026,,"};
    l.gpx = joined({seg, crafted_point(1), crafted_point(2), crafted_point(3), crafted_point(4),
                    crafted_point(7), crafted_point(8), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"a leap second moves the offset after 10 epochs", {}, {}, {}, {}};
    for (int s = 1; s <= 4; ++s) l.seconds.push_back(second_at(s));
    for (int s = 5; s <= 15; ++s) l.seconds.push_back(second_at(s).leap_of(19));
    for (int s = 1; s <= 4; ++s) l.gga.push_back(crafted_gga(s, '3'));
    for (int s = 5; s <= 13; ++s) l.gga.push_back(crafted_gga(s, '0'));
    for (int s = 14; s <= 15; ++s) l.gga.push_back(crafted_gga(s, '3'));
    // 12:00:04 to 12:00:14 is 10 s on UTC, the log's one clock: a gap.
    l.gpx = joined({seg, crafted_point(1), crafted_point(2), crafted_point(3), crafted_point(4),
                    end, seg, crafted_point(14), crafted_point(15), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"a 2D fix: no GGA altitude, GPX keeps it", {}, {}, {}, {}};
    l.seconds = {second_at(1).flags_of(0x10)};
    l.gga = {crafted_gga(1, '2')};
    l.others = {"GPGSA,A,2,05,12,17,30,,,,,,,,,1.50,1.20,0.90"};
    l.gpx = joined({seg, crafted_point(1, "2d"), end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"year 0: the time of day without a date", {}, {}, {}, {}};
    l.seconds = {second_at(1).year_of(0)};
    l.gga = {crafted_gga(1, '3')};
    l.others = {"GPRMC," + crafted_time(1) + ",A,2254.40800,S,04310.37400,W,6.64,359.90,,,,A",
                "GPZDA," + crafted_time(1) + ",,,,,"};
    l.gpx = {"<trkseg>", "<trkpt lat=\"-22.9068000\" lon=\"-43.1729000\">", "<ele>11.0</ele>",
             "<fix>3d</fix>", "</trkseg>"};
    logs.push_back(l);
  }
  {
    CraftedLog l{"the 85's navigation modes", {}, {}, {}, {}};
    l.seconds = {second_at(1), second_at(2).nav_of(1), second_at(3).nav_of(2),
                 second_at(4).nav_of(0)};
    for (int s = 1; s <= 4; ++s) l.gga.push_back(crafted_gga(s, '3'));
    l.others = {"GPGSA,A,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90",
                "GPGSA,M,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90"};
    l.gpx = joined({seg, crafted_point(1), crafted_point(2), crafted_point(3), crafted_point(4),
                    end});
    logs.push_back(l);
  }
  {
    CraftedLog l{"longitudes +180 and -180", {}, {}, {}, {}};
    l.seconds = {second_at(1).lon_of(1800000000), second_at(2).lon_of(-1800000000)};
    l.gga = {"GPGGA," + crafted_time(1) + ",2254.40800,S,18000.00000,E,1,04,1.20,11.0,M,0.0,M,,",
             "GPGGA," + crafted_time(2) + ",2254.40800,S,18000.00000,W,1,04,1.20,11.0,M,0.0,M,,"};
    l.gpx = joined({seg, crafted_point(1, "3d", "-180.0000000"),
                    crafted_point(2, "3d", "-180.0000000"), end});
    logs.push_back(l);
  }
  return logs;
}

// The sentence bodies of an NMEA text whose type is `type` ("GPGGA"), in order.
inline std::vector<std::string> bodies_of(const std::string& nmea, const std::string& type) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < nmea.size();) {
    const std::size_t end = nmea.find("\r\n", at);
    const std::string line =
        nmea.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? nmea.size() : end + 2;
    const std::size_t star = line.rfind('*');
    if (line.size() > 1 && line[0] == '$' && line.compare(1, type.size(), type) == 0)
      out.push_back(line.substr(1, star == std::string::npos ? std::string::npos : star - 1));
  }
  return out;
}

// The GPX lines the table compares, trimmed.
inline std::vector<std::string> gpx_lines_of(const std::string& gpx) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < gpx.size()) {
    std::size_t end = gpx.find('\n', at);
    if (end == std::string::npos) end = gpx.size();
    std::string line = gpx.substr(at, end - at);
    at = end + 1;
    line.erase(0, line.find_first_not_of(' '));
    for (const char* kept : {"<trkseg>", "</trkseg>", "<trkpt ", "<ele>", "<time>", "<fix>"})
      if (line.starts_with(kept)) out.push_back(line);
  }
  return out;
}

}  // namespace qx::test
