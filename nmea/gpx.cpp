/*
 * Writes a GPX 1.1 track piece by piece: the header opens the track, each epoch may add a point,
 * and the footer closes whatever is still open. The calls must come in that order, since each
 * piece is only a fragment of the document. A TrackSegmenter carried between the calls decides
 * where segments begin and end, and the names put into the header are escaped and cleaned of
 * invalid UTF-8 first.
 */
#include "gpx.h"

#include <cmath>

#include "text_out.h"

namespace qx::nmea {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence of an allowed XML character at `i`, or 0.
std::size_t xml_char_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // Of the control characters below 0x20, XML 1.0 allows only tab, line feed and carriage return.
  if (b < 0x80) return b >= 0x20 || b == '\t' || b == '\n' || b == '\r' ? 1 : 0;
  const Utf8Char c = utf8_char(s, i);
  return c.code != 0xFFFE && c.code != 0xFFFF ? c.length : 0;
}

// GPX longitudes are -180 <= lon < 180: one that prints as 180.0000000 is written as -180.
double gpx_longitude(double lon) {
  // The test uses the rounded seven-decimal value: 179.99999996 rounds to 180.0000000, so it is
  // shifted to -180.00000004, which prints as -180.0000000.
  return std::llround(lon * 1e7) >= 1'800'000'000 ? lon - 360.0 : lon;
}

void put_fix(TextOut& out, const EpochFix& fix) {
  if (fix.kind == FixKind::dead_reckoning) return;
  out.put("        <fix>");
  // Differential correction takes precedence, so a corrected 2D fix is also written as dgps.
  out.put(fix.differential ? "dgps" : fix.dimensions == 2 ? "2d" : "3d");
  out.put("</fix>\n");
}

void put_time(TextOut& out, const UtcFields& t) {
  out.put("        <time>").uint(static_cast<unsigned>(t.year), 4).put('-');
  out.uint(static_cast<unsigned>(t.month), 2).put('-').uint(static_cast<unsigned>(t.day), 2);
  out.put('T').uint(static_cast<unsigned>(t.hour), 2).put(':');
  out.uint(static_cast<unsigned>(t.minute), 2).put(':');
  out.uint(static_cast<unsigned>(t.second), 2).put("Z</time>\n");
}

}  // namespace

Utf8Char utf8_char(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b = byte(0);
  if (b < 0x80) return {1, b};
  std::size_t length = 0;
  std::uint32_t code = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms; two-byte sequences
  // therefore need no later check for shortest form.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
  } else {
    return {};
  }
  if (i + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (byte(k) & 0x3F);
  }
  // Rejects overlong forms such as E0 80 80, whose code 0 is below 0x800, then surrogates and
  // codes past 0x10FFFF.
  const bool shortest = (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) ||
                        length == 2;
  const bool scalar = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  if (!shortest || !scalar) return {};
  return {length, code};
}

std::string xml_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    switch (text[i]) {
      case '&': escaped += "&amp;"; ++i; continue;
      case '<': escaped += "&lt;"; ++i; continue;
      case '>': escaped += "&gt;"; ++i; continue;
      case '"': escaped += "&quot;"; ++i; continue;
      case '\'': escaped += "&apos;"; ++i; continue;
      default: break;
    }
    const std::size_t length = xml_char_length(text, i);
    if (length == 0) {
      escaped += kReplacement;
      // Advances by one byte only, so a valid character after a broken one is not swallowed. A
      // rejected three-byte sequence such as EF BF BE therefore yields three replacement
      // characters.
      ++i;
    } else {
      escaped.append(text, i, length);
      i += length;
    }
  }
  return escaped;
}

std::string GpxTrack::header(std::string_view track_name, std::string_view creator) {
  const std::string name = xml_escape(track_name);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"" + xml_escape(creator) + "\"\n"
         "     xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
         "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
         "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
         "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
         "  <metadata>\n"
         "    <name>" + name + "</name>\n"
         "  </metadata>\n"
         "  <trk>\n"
         "    <name>" + name + "</name>\n";
}

// Returns the end of the text written at out, which must have room for a whole point plus the
// segment tags, as no length is passed.
char* GpxTrack::add(const Epoch& epoch, const EpochFacts& f, char* out) {
  TextOut text(out);
  const TrackStep step = runs_.add(epoch, f);
  // Closing comes before the test for a point, because an epoch without one can still end the
  // running segment.
  if (step.closes) text.put("    </trkseg>\n");
  if (!step.point) return text.end();
  if (step.opens) {
    text.put("    <trkseg>\n");
    ++segments_;
  }
  // The position is dereferenced unchecked, so a step with a point must come with a position. The
  // child elements below follow the order the GPX schema prescribes.
  text.put("      <trkpt lat=\"").fixed(f.position->latitude_deg, 7);
  text.put("\" lon=\"").fixed(gpx_longitude(f.position->longitude_deg), 7).put("\">\n");
  if (f.altitude_m) text.put("        <ele>").fixed(*f.altitude_m, 1).put("</ele>\n");
  if (f.utc) put_time(text, *f.utc);
  put_fix(text, f.fix);
  text.put("        <sat>").uint(static_cast<unsigned>(f.fix_sats)).put("</sat>\n");
  text.put("        <hdop>").hundredths(f.hdop).put("</hdop>\n");
  text.put("        <vdop>").hundredths(f.vdop).put("</vdop>\n");
  text.put("        <pdop>").hundredths(f.pdop).put("</pdop>\n");
  text.put("      </trkpt>\n");
  ++points_;
  return text.end();
}

std::string GpxTrack::footer() {
  std::string text;
  if (runs_.in_segment()) text += "    </trkseg>\n";
  // A fresh segmenter keeps the next track from continuing this one's segment; points_ and
  // segments_ are not reset.
  runs_ = TrackSegmenter();
  return text + "  </trk>\n</gpx>\n";
}

}  // namespace qx::nmea
