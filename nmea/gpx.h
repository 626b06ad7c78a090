// Epochs as a GPX 1.1 track: one <trk> named after the log, a <trkseg> for each run of points
// without a gap (the shared gap rule on the log's one clock) or a loss of fix between them (the
// runs of track_segments.h), and a <trkpt> for each epoch with a position (epoch_facts.h), with its children
// in the schema's order: ele (on 2D fixes too), time (ISO 8601 UTC; none without a date), fix
// (2d, 3d, dgps with RTCM corrections; left out for dead reckoning, which the schema has no word
// for), sat, hdop, vdop, pdop. What the epoch does not give has no element. An epoch that
// repeats the fix of the point before (the same time of week) adds none; one whose pairing the
// check rejected (epoch_pairing.h) adds nothing and is no point of the gap rule. A longitude of
// +180 is written as -180 (the schema's range is -180 <= lon < 180).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "epoch_facts.h"
#include "receiver_epoch.h"
#include "track_segments.h"

namespace qx::nmea {

// One character of UTF-8 text: the length of the well-formed, shortest sequence of a Unicode
// scalar value (no surrogates, at most U+10FFFF) at `at` and its code; length 0 when the bytes
// there are not one.
struct Utf8Char {
  std::size_t length = 0;
  std::uint32_t code = 0;
};
Utf8Char utf8_char(std::string_view text, std::size_t at);

// Text for XML character data and attribute values: & < > " ' as entities, and whatever is not
// a character XML 1.0 allows (bytes that are not UTF-8, control characters) as U+FFFD.
std::string xml_escape(std::string_view text);

class GpxTrack {
 public:
  // Room for what add() writes for any one epoch.
  static constexpr std::size_t kMaxPointText = 512;

  // The document up to the track's name: the XML declaration, <gpx>, <metadata>, <trk>.
  static std::string header(std::string_view track_name, std::string_view creator);

  // Writes from `out` what the epoch adds (a segment closed or opened, a point); returns the end.
  char* add(const Epoch& epoch, const EpochFacts& facts, char* out);

  // The rest of the document: an open segment closed, </trk>, </gpx>.
  std::string footer();

  std::uint64_t points() const { return points_; }
  std::uint64_t segments() const { return segments_; }

 private:
  TrackSegmenter runs_;
  std::uint64_t points_ = 0;
  std::uint64_t segments_ = 0;
};

}  // namespace qx::nmea
