/*
 * Builds each satellite's path across the sky as pieces of joined cells, drawing a step between
 * two cells once per satellite however often it recurs. add joins a cell to the last one only if
 * that came from the epoch just before; edges_ remembers the steps drawn and is capped, which
 * bounds the memory.
 */
#include "sky.h"

#include <cmath>

namespace qx::rawplot {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kDegreesPerAzimuthUnit = 1.4;

std::uint32_t cell_index(SkyCell c) {
  return static_cast<std::uint32_t>(c.elevation) << 8 | c.azimuth;
}

}  // namespace

// The zenith maps to the centre and the horizon to radius 1, with azimuth 0 towards negative y:
// elevation 45 at azimuth 0 gives (0, -0.5).
SkyPoint sky_point(SkyCell cell) {
  const double r = (90.0 - cell.elevation) / 90.0;
  const double a = cell.azimuth * kDegreesPerAzimuthUnit * kRadiansPerDegree;
  return {r * std::sin(a), -r * std::cos(a)};
}

void SkyTracks::add(std::uint8_t prn, unsigned elevation, unsigned azimuth) {
  if (elevation > 90 || azimuth > 255 || (elevation == 0 && azimuth == 0)) return;
  const SkyCell cell{static_cast<std::uint8_t>(elevation), static_cast<std::uint8_t>(azimuth)};
  Track& track = tracks_[prn];
  seen_[prn] = true;
  track.prn = prn;
  const bool continues = track.last_epoch + 1 == epoch_ && !track.pieces.empty();
  const SkyCell from = track.last;
  track.last = cell;
  track.last_epoch = epoch_;
  if (continues && from == cell) return;
  if (continues) {
    const SkyPoint a = sky_point(from);
    const SkyPoint b = sky_point(cell);
    if (std::hypot(a.x - b.x, a.y - b.y) <= kMaxStep) {
      std::uint32_t lo = cell_index(from), hi = cell_index(cell);
      // Ordering the ends gives a step and its reverse the same key.
      if (lo > hi) std::swap(lo, hi);
      const std::uint64_t key = static_cast<std::uint64_t>(prn) << 32 | lo << 16 | hi;
      if (edges_.count(key) != 0) {
        // Drawn before: the path goes on from here without drawing the step again.
        if (track.pieces.back().size() > 1) track.pieces.emplace_back();
        track.pieces.back().assign(1, cell);
        return;
      }
      if (edges_.size() < kMaxEdges) {
        edges_.insert(key);
        track.pieces.back().push_back(cell);
        return;
      }
    }
  }
  // Reached after a break, a step that is too long or a full edge set. A last piece of one cell is
  // overwritten, not left behind as a stray point.
  if (track.pieces.empty() || track.pieces.back().size() > 1) track.pieces.emplace_back();
  track.pieces.back().assign(1, cell);
}

std::vector<const SkyTracks::Track*> SkyTracks::tracks() const {
  std::vector<const Track*> out;
  for (std::size_t prn = 0; prn < tracks_.size(); ++prn) {
    if (seen_[prn]) out.push_back(&tracks_[prn]);
  }
  return out;
}

}  // namespace qx::rawplot
