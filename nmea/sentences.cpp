/*
 * Turns one epoch and its derived facts into a run of NMEA sentences in a caller's character
 * buffer. write_sentences wraps the buffer in a TextOut, whose end moves on as each sentence
 * function appends to it. Each of these functions notes where its '$' will go, writes its fields,
 * then hands that start to finish, which sums what lies between and so must come last. Missing
 * values leave their commas in place, since a reader finds fields by counting them. sentences
 * wraps the same path for callers that want a string.
 */
#include "sentences.h"

#include <cmath>

#include "text_out.h"

namespace qx::nmea {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Closes a sentence begun at `start` ('$'): "*hh" with the XOR of the characters between, CR LF.
void finish(TextOut& out, const char* start) {
  // The cast to unsigned char keeps a char with its top bit set from sign-extending, so sum stays
  // within a byte and both indexes into kHex stay within 0 to 15.
  unsigned sum = 0;
  for (const char* p = start + 1; p < out.end(); ++p) sum ^= static_cast<unsigned char>(*p);
  out.put('*').put(kHex[sum >> 4]).put(kHex[sum & 0xF]).put("\r\n");
}

// ddmm.mmmmm (degree_digits 2) or dddmm.mmmmm (3), then the hemisphere letter.
void put_angle(TextOut& out, double degrees, int degree_digits, char positive, char negative) {
  // Rounds once, in whole units, before splitting, so a carry runs through to the degrees and the
  // minutes cannot print as 60. For -22.9068 the units are 137440800: 22 degrees, then 5440800
  // left, which gives 54 and 40800, so "2254.40800,S".
  const long long units = std::llround(std::abs(degrees) * 6e6);  // 1e-5 minute
  out.uint(static_cast<std::uint64_t>(units / 6000000), degree_digits);
  const long long rest = units % 6000000;
  out.uint(static_cast<std::uint64_t>(rest / 100000), 2).put('.');
  out.uint(static_cast<std::uint64_t>(rest % 100000), 5).put(',');
  // An angle that rounds to zero takes the positive letter, so a tiny negative value does not
  // print as zero south or west.
  out.put(degrees < 0.0 && units != 0 ? negative : positive);
}

// "lat,N,lon,E" or ",,,".
void put_position(TextOut& out, const EpochFacts& f) {
  // Three commas hold the same four fields as the filled form, where each put_angle writes one
  // comma and one more stands between them.
  if (!f.position) {
    out.put(",,,");
    return;
  }
  put_angle(out, f.position->latitude_deg, 2, 'N', 'S');
  out.put(',');
  put_angle(out, f.position->longitude_deg, 3, 'E', 'W');
}

void put_time(TextOut& out, const EpochFacts& f) {
  if (!f.utc_time_of_day) return;
  const TimeOfDay& t = *f.utc_time_of_day;
  out.uint(static_cast<unsigned>(t.hour), 2).uint(static_cast<unsigned>(t.minute), 2);
  out.uint(static_cast<unsigned>(t.second), 2).put(".00");
}

// Dead reckoning is settled before the differential flag is looked at, so RTCM corrections turn
// only a 2D or 3D fix into D. gga_quality follows the same order and the two must agree.
char mode_indicator(const EpochFix& fix) {
  switch (fix.kind) {
    case FixKind::none: return 'N';
    case FixKind::dead_reckoning: return 'E';
    case FixKind::fix_2d:
    case FixKind::fix_3d: break;
  }
  return fix.differential ? 'D' : 'A';
}

int gga_quality(const EpochFix& fix) {
  switch (fix.kind) {
    case FixKind::none: return 0;
    case FixKind::dead_reckoning: return 6;
    case FixKind::fix_2d:
    case FixKind::fix_3d: break;
  }
  return fix.differential ? 2 : 1;
}

void gga(TextOut& out, const EpochFacts& f) {
  const char* start = out.end();
  out.put("$GPGGA,");
  put_time(out, f);
  out.put(',');
  put_position(out, f);
  out.put(',').uint(static_cast<unsigned>(gga_quality(f.fix)));
  out.put(',').uint(static_cast<unsigned>(f.fix_sats), 2);
  out.put(',').hundredths(f.hdop).put(',');
  // A client takes a GGA altitude as measured: a 2D fix holds its height fixed, so none is given.
  const bool altitude = f.altitude_m && f.fix.dimensions != 2;
  if (altitude) out.fixed(*f.altitude_m, 1);
  out.put(",M,");
  if (altitude) out.put("0.0");
  out.put(",M,,");
  finish(out, start);
}

void gsa(TextOut& out, const Epoch& e, const EpochFacts& f) {
  const char* start = out.end();
  out.put("$GPGSA,");
  // An absent nav mode and mode 0 both give A; any other value gives M.
  out.put(f.nav_mode && *f.nav_mode != 0 ? 'M' : 'A');
  out.put(',').uint(f.fix.kind == FixKind::none ? 1u : static_cast<unsigned>(f.fix.dimensions));
  // Runs to twelve whatever the satellite count, so the DOPs keep their place. PRNs are listed
  // even when there is no fix. The index relies on fix_sats staying within the size of fix_prn.
  for (int i = 0; i < 12; ++i) {
    out.put(',');
    if (i < f.fix_sats) out.uint(e.fix_prn[static_cast<std::size_t>(i)], 2);
  }
  out.put(',').hundredths(f.pdop).put(',').hundredths(f.hdop).put(',').hundredths(f.vdop);
  finish(out, start);
}

bool tracks_a_satellite(const EpochChannel& c) { return c.state != 0 && c.prn != 0; }

bool in_the_fix(const EpochFacts& f, const Epoch& e, std::uint16_t prn) {
  for (int i = 0; i < f.fix_sats; ++i) {
    if (e.fix_prn[static_cast<std::size_t>(i)] == prn) return true;
  }
  return false;
}

// The receiver's signal level / 3 (its own scale, the "snr/3" of rawconv's table, not dB-Hz);
// at least 1 for a satellite in the fix, which a client counts as used only with a signal.
void put_snr(TextOut& out, const EpochFacts& f, const Epoch& e, const EpochChannel& c) {
  unsigned snr = c.signal / 3u;
  // A level of 120 gives 40. A level of 2 divides to 0, which becomes 01 for a satellite in the
  // fix and an empty field for another.
  if (snr == 0 && in_the_fix(f, e, c.prn)) snr = 1;
  if (snr != 0) out.uint(snr < 99 ? snr : 99, 2);  // the field holds 00..99
}

void gsv(TextOut& out, const Epoch& e, const EpochFacts& f) {
  unsigned count = 0;
  // Counted ahead of writing because each sentence states both totals. The division rounds up: 5
  // satellites need 2 sentences, and none still gives one, with count 00.
  for (const EpochChannel& c : e.channel) count += tracks_a_satellite(c) ? 1 : 0;
  const unsigned total = count == 0 ? 1 : (count + 3) / 4;
  std::size_t next = 0;
  for (unsigned n = 1; n <= total; ++n) {
    const char* start = out.end();
    out.put("$GPGSV,").uint(total).put(',').uint(n).put(',').uint(count, 2);
    // next lives outside the sentence loop, so each sentence resumes where the one before stopped.
    // Idle channels move next on but not listed, so they take no place among the four.
    for (int listed = 0; listed < 4 && next < e.channel.size(); ++next) {
      const EpochChannel& c = e.channel[next];
      if (!tracks_a_satellite(c)) continue;
      out.put(',').uint(c.prn, 2).put(',').uint(c.elevation, 2).put(',');
      // Integer form of x 1.4 with rounding: 255 gives 3575 / 10 = 357, and 1 gives 19 / 10 = 1.
      out.uint((c.azimuth * 14u + 5u) / 10u, 3).put(',');
      put_snr(out, f, e, c);
      ++listed;
    }
    finish(out, start);
  }
}

void rmc(TextOut& out, const EpochFacts& f) {
  const char* start = out.end();
  out.put("$GPRMC,");
  put_time(out, f);
  const bool valid = f.fix.kind == FixKind::fix_2d || f.fix.kind == FixKind::fix_3d;
  out.put(',').put(valid ? 'A' : 'V').put(',');
  put_position(out, f);
  out.put(',');
  if (f.velocity) out.fixed(f.velocity->knots, 2);
  out.put(',');
  if (f.velocity && f.velocity->course_deg && !f.velocity->course_magnetic)
    out.fixed(*f.velocity->course_deg, 2);
  out.put(',');
  if (f.utc) {
    out.uint(static_cast<unsigned>(f.utc->day), 2).uint(static_cast<unsigned>(f.utc->month), 2);
    out.uint(static_cast<unsigned>(f.utc->year % 100), 2);
  }
  // The first comma ends the date; the other two leave the magnetic variation and its direction
  // empty ahead of the mode.
  out.put(",,,").put(mode_indicator(f.fix));
  finish(out, start);
}

void vtg(TextOut& out, const EpochFacts& f) {
  const char* start = out.end();
  out.put("$GPVTG,");
  const Velocity* v = f.velocity ? &*f.velocity : nullptr;
  // One course goes to either the T or the M field by its course_magnetic flag, so at most one of
  // them is filled.
  const bool course = v != nullptr && v->course_deg.has_value();
  if (course && !v->course_magnetic) out.fixed(*v->course_deg, 2);
  out.put(",T,");
  if (course && v->course_magnetic) out.fixed(*v->course_deg, 2);
  out.put(",M,");
  if (v != nullptr) out.fixed(v->knots, 2);
  out.put(",N,");
  if (v != nullptr) out.fixed(v->kmh, 2);
  out.put(",K,").put(mode_indicator(f.fix));
  finish(out, start);
}

void zda(TextOut& out, const EpochFacts& f) {
  const char* start = out.end();
  out.put("$GPZDA,");
  put_time(out, f);
  out.put(',');
  if (f.utc) {
    out.uint(static_cast<unsigned>(f.utc->day), 2).put(',');
    out.uint(static_cast<unsigned>(f.utc->month), 2).put(',');
    out.uint(static_cast<unsigned>(f.utc->year), 4);
  } else {
    out.put(",,");
  }
  out.put(',');
  if (f.local_offset_min) {
    // An offset of -180 gives "03,00" and one of +330 gives "-05,30". The sign is written apart
    // from the digits, so +30 still shows it, as "-00,30".
    const int zone = -*f.local_offset_min;  // added to local time gives UTC
    const unsigned magnitude = static_cast<unsigned>(zone < 0 ? -zone : zone);
    if (zone < 0) out.put('-');
    out.uint(magnitude / 60, 2).put(',').uint(magnitude % 60, 2);
  } else {
    out.put(',');
  }
  finish(out, start);
}

}  // namespace

// TextOut gets only the start of the buffer, so the caller must provide kMaxEpochSentences
// characters.
char* write_sentences(const Epoch& epoch, const EpochFacts& facts, char* out) {
  TextOut text(out);
  gga(text, facts);
  gsa(text, epoch, facts);
  gsv(text, epoch, facts);
  rmc(text, facts);
  vtg(text, facts);
  zda(text, facts);
  return text.end();
}

std::string sentences(const Epoch& epoch) {
  // Allocates the full room first, then cuts the string to what was written.
  std::string text(kMaxEpochSentences, '\0');
  char* end = write_sentences(epoch, epoch_facts(epoch), text.data());
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

}  // namespace qx::nmea
