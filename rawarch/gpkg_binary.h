// Geometries as the GeoPackage stores them: its binary header ("GP", version 0, flags, the SRS
// id, an envelope) over well-known binary (WKB, ISO forms), little-endian. The writer makes
// points and line strings with the envelope [min x, max x, min y, max y]; the reader gives the
// envelope of any blob (from its header, else from its WKB) for the SQL functions that the
// spatial index's triggers call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qx::rawarch {

using Blob = std::vector<std::uint8_t>;

// x is the longitude, y the latitude, in degrees.
void point_blob(double x, double y, std::int32_t srs_id, Blob& out);
void line_blob(std::span<const std::array<double, 2>> points, std::int32_t srs_id, Blob& out);

struct Envelope {
  double min_x = 0.0, max_x = 0.0, min_y = 0.0, max_y = 0.0;
};

struct BlobInfo {
  bool empty = false;
  std::optional<Envelope> envelope;  // none for an empty geometry
};

// None when the bytes are not a GeoPackage geometry (or its WKB is damaged).
std::optional<BlobInfo> read_blob(std::span<const std::uint8_t> blob);

}  // namespace qx::rawarch
