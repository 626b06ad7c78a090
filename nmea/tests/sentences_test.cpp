// Epochs to their exact NMEA sentences: one base epoch and the changes that matter, each with the
// sentences it changes.
#include "sentences.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "epoch_builder.h"

namespace qx::nmea {
namespace {

using test::base_epoch;
using test::with_checksum;
using test::with_checksums;
using Lines = std::vector<std::string>;

// Bodies as they stand between the dollar sign and the asterisk; with_checksums() adds the
// framing, so a changed field needs no checksum worked out by hand. A type maps to a list because
// GSV can take several sentences.
const std::map<std::string, Lines> kBase = {
    {"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
    {"GSA", {"GPGSA,A,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}},
    {"GSV", {"GPGSV,1,1,02,17,45,357,40,05,10,001,30"}},
    {"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,6.64,359.90,010326,,,A"}},
    {"VTG", {"GPVTG,359.90,T,,M,6.64,N,12.30,K,A"}},
    {"ZDA", {"GPZDA,123456.00,01,03,2026,03,00"}},
};

// One row of the table: change edits a fresh base epoch in place, and sentences holds the outcome
// for the types that the edit affects.
struct Case {
  const char* legend;
  std::function<void(Epoch&)> change;
  // A type left out here stands for a claim, not a gap: its base sentence must come out unchanged.
  // An entry replaces all lines of its type, so a GSV entry has to list its pages in full and in
  // order.
  std::map<std::string, Lines> sentences;  // those that differ from kBase
};

// Merges a case with kBase type by type and returns one text, so that a single string comparison
// also catches an extra, missing or misplaced sentence.
std::string expected_text(const Case& c) {
  Lines all;
  // This order is part of the expectation, since the result is compared as one string. A type
  // added here needs an entry in kBase, or at() throws for the cases that do not override it.
  for (const char* type : {"GGA", "GSA", "GSV", "RMC", "VTG", "ZDA"}) {
    const auto changed = c.sentences.find(type);
    const Lines& lines = changed != c.sentences.end() ? changed->second : kBase.at(type);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  return with_checksums(all);
}

// Marks the epoch's time as local and sets its fields, taking plain ints so that the cases need no
// casts. The offset is not touched: unless a case sets setups[0].local_offset, the base's -3 h
// applies, and 22:00 on 28 February 2024 becomes 01:00 UTC on the 29th.
void local_time(Epoch& e, int year, int month, int day, int hour, int minute, int second) {
  e.time_kind = 2;
  e.year = static_cast<std::uint16_t>(year);
  e.month = static_cast<std::uint8_t>(month);
  e.day = static_cast<std::uint8_t>(day);
  e.hour = static_cast<std::uint8_t>(hour);
  e.minute = static_cast<std::uint8_t>(minute);
  e.second = static_cast<std::uint8_t>(second);
}

// The empty list of the first case says that the whole base text comes out as it is. Some cases
// also repeat a base sentence, such as GSV where the fix is lost, to state that satellites in view
// do not depend on a fix.
const Case kCases[] = {
    {"south and west, 3D, heading 359.90 in km/h", [](Epoch&) {}, {}},
    {"north and east",
     [](Epoch& e) {
       // Angles are in units of 1e-7 degree: 523456789 is 52.3456789 degrees, and 0.3456789 * 60 =
       // 20.74073 minutes, hence 5220.74073. Positive values give N and E. Longitude has three
       // digits of degrees, so 13 is written 013.
       e.pos_a = 523456789;
       e.pos_b = 134567890;
       e.pos_c = 123;
     },
     {{"GGA", {"GPGGA,123456.00,5220.74073,N,01327.40734,E,1,04,1.20,123.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,5220.74073,N,01327.40734,E,6.64,359.90,010326,,,A"}}}},
    {"a fix more than 5 s old: no fix, whatever the 84 says",
     [](Epoch& e) { e.fix_flags = kFixOlder5s; },
     {{"GGA", {"GPGGA,123456.00,,,,,0,04,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,1,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}},
      {"RMC", {"GPRMC,123456.00,V,,,,,,,010326,,,N"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,N"}}}},
    {"after a restart: more than 20 s old, no satellite named, an 84 of 3D fixes",
     [](Epoch& e) {
       // The receiver mode stays at the base's value, so these flags and the empty satellite list
       // have to outweigh it: quality 0, GSA mode 1 and RMC status V.
       e.fix_flags = kFixOlder5s | kFixOlder20s;
       e.fix_sats = 0;
       // GSA keeps its twelve satellite fields even when they are empty. The later case that
       // zeroes fix_sats alone expects the same GSA, so the count and not the array decides what
       // is listed.
       e.fix_prn = {};
     },
     {{"GGA", {"GPGGA,123456.00,,,,,0,00,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,1,,,,,,,,,,,,,1.50,1.20,0.90"}},
      {"RMC", {"GPRMC,123456.00,V,,,,,,,010326,,,N"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,N"}}}},
    {"a current fix while the 84 still says no fix: 3D", [](Epoch& e) { e.receiver_mode = 2; },
     {}},
    {"no satellite named: no fix", [](Epoch& e) { e.fix_sats = 0; },
     {{"GGA", {"GPGGA,123456.00,,,,,0,00,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,1,,,,,,,,,,,,,1.50,1.20,0.90"}},
      {"GSV", {"GPGSV,1,1,02,17,45,357,40,05,10,001,30"}},
      {"RMC", {"GPRMC,123456.00,V,,,,,,,010326,,,N"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,N"}}}},
    {"2D fix: no GGA altitude", [](Epoch& e) { e.fix_flags = kFix2d; },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,2,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}}}},
    {"dead reckoning in 2D", [](Epoch& e) { e.fix_flags = kFixDeadReckoning | kFix2d; },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,6,04,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,2,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}},
      {"RMC", {"GPRMC,123456.00,V,2254.40800,S,04310.37400,W,6.64,359.90,010326,,,E"}},
      {"VTG", {"GPVTG,359.90,T,,M,6.64,N,12.30,K,E"}}}},
    {"RTCM corrections", [](Epoch& e) { e.fix_flags = kFixRtcm; },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,2,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,6.64,359.90,010326,,,D"}},
      {"VTG", {"GPVTG,359.90,T,,M,6.64,N,12.30,K,D"}}}},
    {"no channel tracks", [](Epoch& e) { e.channel = {}; }, {{"GSV", {"GPGSV,1,1,00"}}}},
    {"ten channels track",
     [](Epoch& e) {
       // Azimuth is held in steps of 1.4 degrees: k = 9 stores 225, which prints as 315, while its
       // elevation of 82 is in whole degrees. At four satellites a page, ten need three pages, and
       // the last one ends after its two satellites without padding.
       for (std::uint16_t k = 0; k < 10; ++k)
         e.channel[k] = {0x83, static_cast<std::uint16_t>(k + 1), 100,
                         static_cast<std::uint16_t>(10 + 8 * k), static_cast<std::uint16_t>(25 * k),
                         1};
     },
     {{"GSV",
       {"GPGSV,3,1,10,01,10,000,33,02,18,035,33,03,26,070,33,04,34,105,33",
        "GPGSV,3,2,10,05,42,140,33,06,50,175,33,07,58,210,33,08,66,245,33",
        "GPGSV,3,3,10,09,74,280,33,10,82,315,33"}}}},
    {"exactly four track, idle channels between: one page",
     [](Epoch& e) {
       // Clears the base's channels first, or their satellites would be counted too.
       e.channel = {};
       // Channels 0, 3, 4 and 9 carry PRN 1, 4, 5 and 10. The gaps must be skipped without using
       // up a place on the page, and a count that fills the page exactly must not start a second
       // one.
       for (std::uint16_t k : {0, 3, 4, 9})
         e.channel[k] = {0x83, static_cast<std::uint16_t>(k + 1), 100, 20, 50, 1};
     },
     {{"GSV", {"GPGSV,1,1,04,01,20,070,33,04,20,070,33,05,20,070,33,10,20,070,33"}}}},
    {"exactly eight track: two pages",
     [](Epoch& e) {
       e.channel = {};
       // Channels 1 to 8 carry PRN 21 to 28, with an idle channel at either end. Eight is the
       // other exact multiple of four: two full pages and no empty third.
       for (std::uint16_t k = 1; k < 9; ++k)
         e.channel[k] = {0x83, static_cast<std::uint16_t>(k + 20), 100, 20, 50, 1};
     },
     {{"GSV",
       {"GPGSV,2,1,08,21,20,070,33,22,20,070,33,23,20,070,33,24,20,070,33",
        "GPGSV,2,2,08,25,20,070,33,26,20,070,33,27,20,070,33,28,20,070,33"}}}},
    {"SNR: at least 1 in the fix, empty at 0 outside it, at most 99",
     [](Epoch& e) {
       // The same raw signal of 2 is used inside and outside the fix: PRN 17 is raised to 01,
       // while PRN 9 gets an empty field. The 400 on PRN 5 is held at 99 because the field has two
       // digits.
       e.channel[0].signal = 2;    // PRN 17, in the fix
       e.channel[1].signal = 400;  // PRN 5
       e.channel[2] = {0x81, 9, 2, 30, 100, 0};  // PRN 9, not in the fix
     },
     {{"GSV", {"GPGSV,1,1,03,17,45,357,01,05,10,001,99,09,30,140,"}}}},
    {"local time, offset +1 h, back across a month end",
     [](Epoch& e) {
       // UTC is local time minus the offset, which counts quarter hours: 00:30 minus 4 * 15
       // minutes is 23:30 on 28 February, as 2026 is no leap year. ZDA gives the zone with the
       // opposite sign, -01, being what is added to local time to reach UTC.
       local_time(e, 2026, 3, 1, 0, 30, 0);
       e.setups[0].local_offset = 4;
     },
     {{"GGA", {"GPGGA,233000.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,233000.00,A,2254.40800,S,04310.37400,W,6.64,359.90,280226,,,A"}},
      {"ZDA", {"GPZDA,233000.00,28,02,2026,-01,00"}}}},
    {"local time, offset -3 h, on into a leap day",
     [](Epoch& e) { local_time(e, 2024, 2, 28, 22, 0, 0); },
     {{"GGA", {"GPGGA,010000.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,010000.00,A,2254.40800,S,04310.37400,W,6.64,359.90,290224,,,A"}},
      {"ZDA", {"GPZDA,010000.00,29,02,2024,03,00"}}}},
    {"local time, offset +2 h 15 min, back across a year end",
     [](Epoch& e) {
       // Nine quarters are 135 minutes, so 01:15:07 goes back to 23:00:07 and takes day, month and
       // year with it. In ZDA the minus sign stands on the hours alone: -02,15.
       local_time(e, 2027, 1, 1, 1, 15, 7);
       e.setups[0].local_offset = 9;
     },
     {{"GGA", {"GPGGA,230007.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,230007.00,A,2254.40800,S,04310.37400,W,6.64,359.90,311226,,,A"}},
      {"ZDA", {"GPZDA,230007.00,31,12,2026,-02,15"}}}},
    {"local time without an 85: no time, no date, no zone",
     [](Epoch& e) {
       // A local time cannot be turned into UTC while the offset is unknown, so the time is left
       // empty rather than passed off as UTC. The position does not depend on it and stays.
       local_time(e, 2026, 3, 1, 12, 34, 56);
       e.setup_seen = {false, false};
     },
     {{"GGA", {"GPGGA,,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,,A,2254.40800,S,04310.37400,W,6.64,359.90,,,,A"}},
      {"ZDA", {"GPZDA,,,,,,"}}}},
    {"year 0 in local time: the UTC time of day, across midnight",
     [](Epoch& e) {
       // With no date there is nothing to carry into, so the time of day wraps by itself: 01:30:05
       // minus 2 h is 23:30:05. The zone is still known and ZDA shows it.
       local_time(e, 0, 0, 0, 1, 30, 5);
       e.setups[0].local_offset = 8;  // +2 h
     },
     {{"GGA", {"GPGGA,233005.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,233005.00,A,2254.40800,S,04310.37400,W,6.64,359.90,,,,A"}},
      {"ZDA", {"GPZDA,233005.00,,,,-02,00"}}}},
    {"UTC midnight at the end of the year",
     [](Epoch& e) {
       // This time is UTC already, so the base's -3 h must show up in ZDA's zone fields without
       // being applied. Applying it would move the date on to 1 January 2027.
       e.year = 2026;
       e.month = 12;
       e.day = 31;
       e.hour = e.minute = e.second = 0;
     },
     {{"GGA", {"GPGGA,000000.00,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,000000.00,A,2254.40800,S,04310.37400,W,6.64,359.90,311226,,,A"}},
      {"ZDA", {"GPZDA,000000.00,31,12,2026,03,00"}}}},
    {"year 0: no date known, the time of day is", [](Epoch& e) { e.year = 0; },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,6.64,359.90,,,,A"}},
      {"ZDA", {"GPZDA,123456.00,,,,03,00"}}}},
    {"31 April is no date", [](Epoch& e) { e.month = 4, e.day = 31; },
     {{"GGA", {"GPGGA,,2254.40800,S,04310.37400,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,,A,2254.40800,S,04310.37400,W,6.64,359.90,,,,A"}},
      {"ZDA", {"GPZDA,,,,,03,00"}}}},
    {"speed 0 and heading 0", [](Epoch& e) { e.vel_a = e.vel_b = 0; },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,0.00,0.00,010326,,,A"}},
      {"VTG", {"GPVTG,0.00,T,,M,0.00,N,0.00,K,A"}}}},
    {"speed 0 in north/east/down: no course",
     [](Epoch& e) {
       // Here the course has to be derived from the north and east parts, and two zeros have no
       // direction, so the field is empty. In the case above, the heading is a stored value and 0
       // prints as 0.00.
       e.output_format = e.velocity_format = kVelocityNed;
       e.vel_a = e.vel_b = e.vel_c = 0;
     },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,0.00,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,,M,0.00,N,0.00,K,A"}}}},
    {"north/east/down in knots",
     [](Epoch& e) {
       // The low bits select the units, here knots, beside the velocity layout. Components are in
       // tenths: 30 north and -40 east make 50, or 5.00 knots, and the course is -53.13 + 360 =
       // 306.87. The 7 down must not count, or the speed would print as 5.05.
       e.output_format = kVelocityNed | 2;
       e.velocity_format = kVelocityNed;
       e.vel_a = 30;
       e.vel_b = -40;
       e.vel_c = 7;
     },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,5.00,306.87,010326,,,A"}},
      {"VTG", {"GPVTG,306.87,T,,M,5.00,N,9.26,K,A"}}}},
    {"a magnetic heading", [](Epoch& e) { e.setups[0].magnetic_heading = true; },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,6.64,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,359.90,M,6.64,N,12.30,K,A"}}}},
    {"a heading of 360.00 or more is none", [](Epoch& e) { e.vel_b = 36000 - 65536; },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,6.64,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,,M,6.64,N,12.30,K,A"}}}},
    {"a units index beyond the table: no speed", [](Epoch& e) { e.output_format = 5; },
     {{"RMC", {"GPRMC,123456.00,A,2254.40800,S,04310.37400,W,,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,A"}}}},
    {"altitude in feet",
     [](Epoch& e) {
       // 1000 ft * 0.3048 = 304.8 m: GGA gives metres whatever the epoch's unit.
       e.output_format = e.position_format = kPositionLatLonFeet;
       e.pos_c = 1000;
     },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,304.8,M,0.0,M,,"}}}},
    {"altitude 99998 is shown", [](Epoch& e) { e.pos_c = 99998; },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,99998.0,M,0.0,M,,"}}}},
    {"altitude 99999 is not: no altitude, no separation", [](Epoch& e) { e.pos_c = 99999; },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,04,1.20,,M,,M,,"}}}},
    {"ECEF", [](Epoch& e) {
       // The base position in whole metres from the earth's centre. Rounding to a metre costs up
       // to half a metre on each axis, which is why latitude and altitude come out slightly off
       // the base's, at 2254.40779 and 10.5.
       e.output_format = e.position_format = kPositionEcef;
       e.pos_a = 4286885;
       e.pos_b = -4021839;
       e.pos_c = -2467219;
     },
     {{"GGA", {"GPGGA,123456.00,2254.40779,S,04310.37400,W,1,04,1.20,10.5,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,2254.40779,S,04310.37400,W,6.64,359.90,010326,,,A"}}}},
    {"UTM zone 23 south",
     [](Epoch& e) {
       // In UTM, pos_a is the northing and pos_b the easting. South of the equator northings count
       // up to 10,000,000 at the equator, so 7465634 lies 2,534,366 m south of it; without
       // utm_south the point would land in the northern hemisphere.
       e.output_format = e.position_format = kPositionUtm;
       e.pos_a = 7465634;
       e.pos_b = 687394;
       e.pos_c = 11;
       e.utm_zone = 23;
       e.utm_south = 1;
     },
     {{"GGA", {"GPGGA,123456.00,2254.40807,S,04310.37435,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,2254.40807,S,04310.37435,W,6.64,359.90,010326,,,A"}}}},
    {"UTM altitude 32000 is not shown",
     [](Epoch& e) {
       e.output_format = e.position_format = kPositionUtm;
       e.pos_a = 7465634;
       e.pos_b = 687394;
       // The limit differs from the 99999 of the latitude and longitude format. Dropping the
       // altitude empties the separation as well but leaves the horizontal position alone.
       e.pos_c = 32000;
       e.utm_zone = 23;
       e.utm_south = 1;
     },
     {{"GGA", {"GPGGA,123456.00,2254.40807,S,04310.37435,W,1,04,1.20,,M,,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,2254.40807,S,04310.37435,W,6.64,359.90,010326,,,A"}}}},
    {"UTM zone 0 is no position",
     [](Epoch& e) {
       // The zone alone makes the position unusable, and speed and course go with it. The fix
       // itself still stands: quality 1, status A and mode A remain.
       e.output_format = e.position_format = kPositionUtm;
       e.utm_zone = 0;
     },
     {{"GGA", {"GPGGA,123456.00,,,,,1,04,1.20,,M,,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,,,,,,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,A"}}}},
    {"the format byte's bit 7: position and velocity not shown",
     [](Epoch& e) { e.output_format = kOutputNotValid; },
     {{"GGA", {"GPGGA,123456.00,,,,,1,04,1.20,,M,,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,,,,,,,010326,,,A"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,A"}}}},
    {"ten satellites in the fix",
     [](Epoch& e) {
       // Ten is as many as the list holds, so the last two of GSA's twelve fields stay empty.
       e.fix_sats = 10;
       e.fix_prn = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
     },
     {{"GGA", {"GPGGA,123456.00,2254.40800,S,04310.37400,W,1,10,1.20,11.0,M,0.0,M,,"}},
      {"GSA", {"GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,,,1.50,1.20,0.90"}}}},
    {"eleven satellites named: more than the 81 holds, no fix",
     [](Epoch& e) {
       // One more than the array has room for. The count is cut to 10 before it is printed, the
       // ten stored PRNs are still listed, and the fix is refused.
       e.fix_sats = 11;
       e.fix_prn = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
     },
     {{"GGA", {"GPGGA,123456.00,,,,,0,10,1.20,,M,,M,,"}},
      {"GSA", {"GPGSA,A,1,01,02,03,04,05,06,07,08,09,10,,,1.50,1.20,0.90"}},
      {"GSV", {"GPGSV,1,1,02,17,45,357,40,05,10,001,30"}},
      {"RMC", {"GPRMC,123456.00,V,,,,,,,010326,,,N"}},
      {"VTG", {"GPVTG,,T,,M,,N,,K,N"}}}},
    {"the 85's navigation mode: forced 2D", [](Epoch& e) { e.setups[0].nav_mode = 1; },
     {{"GSA", {"GPGSA,M,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}}}},
    {"the 85's navigation mode: forced 3D", [](Epoch& e) { e.setups[0].nav_mode = 2; },
     {{"GSA", {"GPGSA,M,3,05,12,17,30,,,,,,,,,1.50,1.20,0.90"}}}},
    {"before any 85: automatic", [](Epoch& e) { e.setup_seen = {false, false}; },
     {{"ZDA", {"GPZDA,123456.00,01,03,2026,,"}}}},
    {"longitude +180",
     [](Epoch& e) {
       // Both ends of the longitude range are valid and keep their own sign: this one prints as E
       // and -180 as W, with neither folded into the other. Latitude 0 counts as N.
       e.pos_a = 0;
       e.pos_b = 1800000000;
     },
     {{"GGA", {"GPGGA,123456.00,0000.00000,N,18000.00000,E,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,0000.00000,N,18000.00000,E,6.64,359.90,010326,,,A"}}}},
    {"longitude -180",
     [](Epoch& e) {
       e.pos_a = 0;
       e.pos_b = -1800000000;
     },
     {{"GGA", {"GPGGA,123456.00,0000.00000,N,18000.00000,W,1,04,1.20,11.0,M,0.0,M,,"}},
      {"RMC", {"GPRMC,123456.00,A,0000.00000,N,18000.00000,W,6.64,359.90,010326,,,A"}}}},
};

// Runs the table through sentences() and compares complete texts, so a case also fails when its
// change leaks into a sentence it does not list.
TEST(Sentences, EpochsToTheirExactSentences) {
  for (const Case& c : kCases) {
    // All cases share one assertion, so the legend is what tells a failing one apart.
    SCOPED_TRACE(c.legend);
    // Built anew for each case; otherwise the changes would pile up from row to row.
    Epoch e = base_epoch();
    c.change(e);
    EXPECT_EQ(sentences(e), expected_text(c));
  }
}

// Checks the helper behind the table's expectations against a literal, including the leading
// dollar sign and the closing CR LF.
TEST(Sentences, ChecksumOfAKnownSentence) {
  // The sentence every NMEA introduction quotes, with its checksum 47.
  EXPECT_EQ(with_checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
}

TEST(Sentences, MinutesRoundIntoTheNextDegreeAndRangesAreChecked) {
  Epoch e = base_epoch();
  // At five decimals 59.999994 rounds down to 59.99999, so the degrees must stay at 89 and 179.
  e.pos_a = -899999999;  // 89 degrees 59.999994 minutes
  e.pos_b = 1799999999;
  EXPECT_NE(sentences(e).find(",8959.99999,S,17959.99999,E,"), std::string::npos);
  // ECEF whose longitude is 1.05e-9 degree short of 10: 59.9999999 minutes round up.
  e.output_format = e.position_format = kPositionEcef;
  // Here the minutes do reach 60.00000 at five decimals. They have to carry into the degrees and
  // give 01000.00000, never 00960.00000.
  e.pos_a = 6281007;
  e.pos_b = 1107511;
  e.pos_c = 0;
  EXPECT_NE(sentences(e).find(",0000.00000,N,01000.00000,E,"), std::string::npos) << sentences(e);
  // Starts over, because the ECEF format set above would give pos_a another meaning.
  e = base_epoch();
  e.pos_a = 900000001;  // beyond the pole: not a position
  EXPECT_NE(sentences(e).find("$GPGGA,123456.00,,,,,1,"), std::string::npos);
}

// Pushes the fields towards their widest values at once to measure the longest text, rather than
// checking what the sentences say.
TEST(Sentences, EveryEpochStaysWithinItsRoom) {
  Epoch e = base_epoch();
  e.output_format = e.position_format = kPositionEcef;
  // Written as a subtraction because 2147483648 alone does not fit an int. Three such axes lie
  // about 3.7e9 m from the centre, an altitude of ten digits.
  e.pos_a = e.pos_b = e.pos_c = -2147483647 - 1;  // the longest altitude an ECEF log can give
  e.fix_sats = 255;
  e.pdop = e.hdop = e.vdop = 655.35f;
  // Ten channels in use make three GSV pages, and 255 takes three digits where a usual PRN takes
  // two.
  for (std::uint16_t k = 0; k < 10; ++k) e.channel[k] = {0x84, 255, 255, 255, 255, 255};
  local_time(e, 65535, 12, 31, 23, 59, 60);
  // -128 quarter hours are -32 h, so the conversion to UTC runs past the end of year 65535.
  e.setups[0].local_offset = -128;
  const std::string text = sentences(e);
  // Half the room, not all of it, so growth in the sentences fails here well before the limit is
  // reached.
  EXPECT_LT(text.size(), kMaxEpochSentences / 2);
}

}  // namespace
}  // namespace qx::nmea
