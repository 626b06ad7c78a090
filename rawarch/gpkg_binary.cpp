/*
 * Writes points and line strings as GeoPackage blobs and finds the envelope of a blob on the way
 * back. Both writers begin with put_header, which empties the caller's buffer, and then append the
 * WKB, so one buffer can serve many rows. read_blob stops at the cheapest source that answers: the
 * empty flag, then the envelope in the header, and WkbReader walks the coordinates when the header
 * has none. Counts and lengths found in a blob are checked against the bytes left before they are
 * relied on.
 */
#include "gpkg_binary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx::rawarch {

namespace {

constexpr std::uint8_t kLittleEndian = 0x01;
constexpr std::uint8_t kEnvelopeXy = 0x02;  // indicator 1 in bits 1-3
constexpr std::uint8_t kEmpty = 0x10;
constexpr std::uint8_t kExtended = 0x20;
constexpr std::uint32_t kWkbPoint = 1;
constexpr std::uint32_t kWkbLineString = 2;
// Depth counts from 0, so 33 nested levels pass and the next is refused. This bounds the recursion
// of geometry() whatever the blob holds.
constexpr int kMaxDepth = 32;

// Shifting out the low byte first gives little-endian on any host: 4326 (0x10E6) becomes E6 10 00
// 00.
void put_u32(Blob& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void put_double(Blob& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

// Makes the 40 bytes ahead of the WKB: magic, version and flags (4), SRS id (4) and four doubles
// (32). The flags byte is 0x01 | 0x02 = 0x03. It clears the buffer, so it must run before anything
// is appended.
void put_header(Blob& out, std::int32_t srs_id, const Envelope& e) {
  out.clear();
  for (const std::uint8_t b : {std::uint8_t{'G'}, std::uint8_t{'P'}, std::uint8_t{0},
                               std::uint8_t{kLittleEndian | kEnvelopeXy}})
    out.push_back(b);
  put_u32(out, static_cast<std::uint32_t>(srs_id));
  put_double(out, e.min_x);
  put_double(out, e.max_x);
  put_double(out, e.min_y);
  put_double(out, e.max_y);
}

// Reads WKB and widens an envelope with its coordinates, bounded by the bytes given.
class WkbReader {
 public:
  explicit WkbReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool geometry(int depth) {
    if (depth > kMaxDepth || !need(5)) return false;
    // Each part of a collection carries its own byte order and overwrites this one. The enclosing
    // count has been read by then, so nothing needs restoring.
    little_ = bytes_[pos_++] == 1;
    const std::uint32_t type = u32();
    // ISO WKB keeps the dimensions in the thousands: 1003 is a polygon with Z (3 doubles a point),
    // 2003 one with M (3), 3003 one with both (4).
    const std::uint32_t base = type % 1000;
    const std::uint32_t dims = type / 1000;
    if (dims > 3) return false;
    const std::size_t size = dims == 0 ? 2 : dims == 3 ? 4 : 3;
    switch (base) {
      case 1:
        return points(1, size);
      case 2:
      case 8:  // circular string
        return counted_points(size);
      case 3: {  // polygon: rings of points
        if (!need(4)) return false;
        const std::uint32_t rings = u32();
        // A ring has no header, just a count and its points. Each needs 4 bytes for the count, so
        // an inflated number of rings fails at the end of the blob.
        for (std::uint32_t i = 0; i < rings; ++i)
          if (!counted_points(size)) return false;
        return true;
      }
      case 4: case 5: case 6: case 7: case 9: case 10: case 11: case 12: {
        if (!need(4)) return false;
        const std::uint32_t parts = u32();
        // A part takes at least 5 bytes (byte order and type), so 12 bytes left allow 2 parts at
        // most.
        if (parts > (bytes_.size() - pos_) / 5) return false;
        for (std::uint32_t i = 0; i < parts; ++i)
          if (!geometry(depth + 1)) return false;
        return true;
      }
      default:
        return false;
    }
  }

  const std::optional<Envelope>& envelope() const { return envelope_; }

 private:
  // pos_ never passes the end, so the subtraction cannot wrap. u32() and f64() check nothing
  // themselves and rely on their callers for it.
  bool need(std::size_t n) const { return bytes_.size() - pos_ >= n; }

  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t b = bytes_[pos_ + static_cast<std::size_t>(k)];
      v |= little_ ? b << (8 * k) : b << (8 * (3 - k));
    }
    pos_ += 4;
    return v;
  }

  double f64() {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
      const std::uint64_t b = bytes_[pos_ + static_cast<std::size_t>(k)];
      bits |= little_ ? b << (8 * k) : b << (8 * (7 - k));
    }
    pos_ += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

  bool counted_points(std::size_t size) {
    if (!need(4)) return false;
    return points(u32(), size);
  }

  bool points(std::uint32_t count, std::size_t size) {
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: 40 bytes left
    // at size 2 allow 2 points. Passing here covers all the reads of the loop.
    if (count > (bytes_.size() - pos_) / (8 * size)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const double x = f64();
      const double y = f64();
      // Z and M are stepped over, as the envelope is flat.
      pos_ += 8 * (size - 2);
      if (std::isnan(x) || std::isnan(y)) continue;  // the empty point
      if (!envelope_) {
        envelope_ = Envelope{x, x, y, y};
        continue;
      }
      envelope_->min_x = std::min(envelope_->min_x, x);
      envelope_->max_x = std::max(envelope_->max_x, x);
      envelope_->min_y = std::min(envelope_->min_y, y);
      envelope_->max_y = std::max(envelope_->max_y, y);
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool little_ = true;
  std::optional<Envelope> envelope_;
};

double header_double(std::span<const std::uint8_t> blob, std::size_t at, bool little) {
  std::uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t b = blob[at + static_cast<std::size_t>(k)];
    bits |= little ? b << (8 * k) : b << (8 * (7 - k));
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

void point_blob(double x, double y, std::int32_t srs_id, Blob& out) {
  put_header(out, srs_id, Envelope{x, x, y, y});
  out.push_back(1);
  put_u32(out, kWkbPoint);
  put_double(out, x);
  put_double(out, y);
}

// Needs at least one point, as the envelope starts from points[0]. Two points make 40 + 9 + 32 =
// 81 bytes.
void line_blob(std::span<const std::array<double, 2>> points, std::int32_t srs_id, Blob& out) {
  Envelope e{points[0][0], points[0][0], points[0][1], points[0][1]};
  for (const auto& p : points) {
    e.min_x = std::min(e.min_x, p[0]);
    e.max_x = std::max(e.max_x, p[0]);
    e.min_y = std::min(e.min_y, p[1]);
    e.max_y = std::max(e.max_y, p[1]);
  }
  put_header(out, srs_id, e);
  out.push_back(1);
  put_u32(out, kWkbLineString);
  put_u32(out, static_cast<std::uint32_t>(points.size()));
  for (const auto& p : points) {
    put_double(out, p[0]);
    put_double(out, p[1]);
  }
}

std::optional<BlobInfo> read_blob(std::span<const std::uint8_t> blob) {
  if (blob.size() < 8 || blob[0] != 'G' || blob[1] != 'P' || blob[2] != 0) return std::nullopt;
  const std::uint8_t flags = blob[3];
  if ((flags & kExtended) != 0) return std::nullopt;
  const bool little = (flags & kLittleEndian) != 0;
  const int indicator = (flags >> 1) & 0x07;
  static constexpr std::size_t kEnvelopeDoubles[] = {0, 4, 6, 6, 8};
  if (indicator > 4) return std::nullopt;
  // The header is 8, 40, 56, 56 or 72 bytes long for indicators 0 to 4.
  const std::size_t header = 8 + 8 * kEnvelopeDoubles[indicator];
  if (blob.size() < header) return std::nullopt;
  BlobInfo info;
  info.empty = (flags & kEmpty) != 0;
  if (info.empty) return info;
  if (indicator != 0) {
    // With indicators 1 to 4 the x and y sides come first, so these offsets hold for all four; Z
    // and M ranges after them are ignored.
    info.envelope = Envelope{header_double(blob, 8, little), header_double(blob, 16, little),
                             header_double(blob, 24, little), header_double(blob, 32, little)};
    return info;
  }
  WkbReader wkb(blob.subspan(header));
  if (!wkb.geometry(0)) return std::nullopt;
  info.envelope = wkb.envelope();
  // No envelope here means that no point had both coordinates, such as a point stored as NaN.
  info.empty = !info.envelope;
  return info;
}

}  // namespace qx::rawarch
