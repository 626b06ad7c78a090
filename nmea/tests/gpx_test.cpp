// Epochs to GPX text: segments split at a gap and at a loss of fix, the point's elements in the
// schema's order, and the name escaped.
#include "gpx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epoch_builder.h"

namespace qx::nmea {
namespace {

using test::base_epoch;

// Feeds the epochs in order through one track, since segment splits depend on what came before.
// The same room serves each epoch because its text is copied out before the next add. The header
// is left out, and the track is the caller's so that its counts can be checked afterwards.
std::string track_text(const std::vector<Epoch>& epochs, GpxTrack& track) {
  std::string text;
  char room[GpxTrack::kMaxPointText];
  for (const Epoch& e : epochs) {
    char* end = track.add(e, epoch_facts(e), room);
    text.append(room, end);
  }
  return text + track.footer();
}

// Time of week and clock second are set apart, so a test can repeat a fix under a new second. The
// change runs last and can override either. It is a plain function pointer, so the lambdas passed
// here cannot capture.
Epoch at(std::int32_t tow_ms, int second, void (*change)(Epoch&) = nullptr) {
  Epoch e = base_epoch();
  e.tow = tow_ms;
  e.second = static_cast<std::uint8_t>(second);
  if (change != nullptr) change(e);
  return e;
}

// The expected text for base_epoch's position at 12:34 and the given second. extra fills the place
// between time and sat, where the fix element goes; an empty string means the point has none.
std::string point(const char* time, const char* extra = "        <fix>3d</fix>\n") {
  return std::string("      <trkpt lat=\"-22.9068000\" lon=\"-43.1729000\">\n"
                     "        <ele>11.0</ele>\n"
                     "        <time>2026-03-01T12:34:") +
         time + "Z</time>\n" + extra +
         "        <sat>4</sat>\n"
         "        <hdop>1.20</hdop>\n"
         "        <vdop>0.90</vdop>\n"
         "        <pdop>1.50</pdop>\n"
         "      </trkpt>\n";
}

// Ten epochs give eight points, as second 4 has no fix and second 7 repeats the time of week of
// second 6. Seconds 3 and 5 lie only 2 s apart, so the lost fix is what splits them, while 6 to 12
// splits on time alone. Changes of fix kind at 13 and 14 do not break the run.
TEST(Gpx, SegmentsSplitAtAGapAndAtALossOfFix) {
  GpxTrack track;
  const std::string text = track_text(
      {at(1000, 1), at(2000, 2), at(3000, 3),
       at(4000, 4, [](Epoch& e) { e.fix_flags = kFixOlder5s; }),  // an old fix: no fix
       at(5000, 5), at(6000, 6),
       at(6000, 7),                                          // the same fix again: no point
       at(12000, 12),                                        // 6 s after the point before
       at(13000, 13, [](Epoch& e) { e.fix_flags = kFixDeadReckoning; }),  // no <fix>
       at(14000, 14, [](Epoch& e) { e.fix_flags = kFixRtcm; })},
      track);
  const std::string expected =
      "    <trkseg>\n" + point("01") + point("02") + point("03") +
      "    </trkseg>\n"
      "    <trkseg>\n" + point("05") + point("06") +
      "    </trkseg>\n"
      "    <trkseg>\n" + point("12") + point("13", "") + point("14", "        <fix>dgps</fix>\n") +
      "    </trkseg>\n"
      "  </trk>\n"
      "</gpx>\n";
  EXPECT_EQ(text, expected);
  // The counters are read after the footer, and the segment the footer closes is in the count.
  EXPECT_EQ(track.points(), 8u);
  EXPECT_EQ(track.segments(), 3u);
}

// Strips one epoch of altitude and date together, and expects the remaining elements to close up
// in schema order with no empty tags.
TEST(Gpx, WhatTheEpochDoesNotGiveHasNoElement) {
  GpxTrack track;
  const std::string text = track_text(
      {at(1000, 1, [](Epoch& e) {
         e.pos_c = 99999;  // no altitude
         e.year = 0;       // no date: no time either
         e.fix_flags = kFix2d;
         // One step of 1e-7 degree below +180, so it must print as 179.9999999 and not be moved to
         // -180.
         e.pos_b = 1799999999;
       })},
      track);
  EXPECT_EQ(text,
            "    <trkseg>\n"
            "      <trkpt lat=\"-22.9068000\" lon=\"179.9999999\">\n"
            "        <fix>2d</fix>\n"
            "        <sat>4</sat>\n"
            "        <hdop>1.20</hdop>\n"
            "        <vdop>0.90</vdop>\n"
            "        <pdop>1.50</pdop>\n"
            "      </trkpt>\n"
            "    </trkseg>\n"
            "  </trk>\n"
            "</gpx>\n");
  // With no satellites in the fix there is no point, so no segment opens and the footer has only
  // the track and the document to close.
  GpxTrack empty;
  EXPECT_EQ(track_text({at(1000, 1, [](Epoch& e) { e.fix_sats = 0; })}, empty),
            "  </trk>\n</gpx>\n");
}

// The name holds all five characters that need an entity, and it is checked in both places it is
// written. The text stops inside the open trk, where the segments follow.
TEST(Gpx, HeaderWithTheNameEscaped) {
  EXPECT_EQ(GpxTrack::header("a<b>&\"c'.log", "rawconv 1.0.0"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"rawconv 1.0.0\"\n"
            "     xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
            "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
            "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
            "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
            "  <metadata>\n"
            "    <name>a&lt;b&gt;&amp;&quot;c&apos;.log</name>\n"
            "  </metadata>\n"
            "  <trk>\n"
            "    <name>a&lt;b&gt;&amp;&quot;c&apos;.log</name>\n");
}

// Bad input is replaced byte by byte, not once per sequence: a cut sequence of two bytes gives two
// U+FFFD. U+FFFE is well formed as UTF-8 but not allowed in XML, and its three bytes give three.
TEST(Gpx, XmlEscapeKeepsUtf8AndReplacesWhatXmlForbids) {
  struct Case {
    const char* legend;
    // The case with control characters passes its length, 6, to the string. Literals such as
    // "\xFF" "b" are split because a hex escape would otherwise take in the letter after it.
    std::string in, out;
  };
  // U+FFFD itself in UTF-8, three bytes for each replaced byte, so the output can be longer than
  // the input.
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "raw3.log", "raw3.log"},
      {"UTF-8 kept", "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x9B\xB0",
       "K\xC3\xB6ln \xE2\x82\xAC \xF0\x9F\x9B\xB0"},
      {"tab kept, other controls replaced", std::string("a\tb\x01" "c\x1F", 6),
       "a\tb" + fffd + "c" + fffd},
      {"a byte that is not UTF-8", "a\xFF" "b", "a" + fffd + "b"},
      {"a cut sequence at the end", "ab\xE2\x82", "ab" + fffd + fffd},
      {"an overlong form", "\xC0\xAF", fffd + fffd},
      {"an overlong form in three bytes", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"an overlong form in four bytes", "\xF0\x80\x80\xAF", fffd + fffd + fffd + fffd},
      {"the shortest three and four bytes kept", "\xE0\xA0\x80\xF0\x90\x80\x80",
       "\xE0\xA0\x80\xF0\x90\x80\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"U+FFFE", "\xEF\xBF\xBE", fffd + fffd + fffd},
  };
  // The trace puts the legend in a failure message, and EXPECT_EQ lets the remaining cases run
  // after one fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(xml_escape(c.in), c.out);
  }
}

}  // namespace
}  // namespace qx::nmea
