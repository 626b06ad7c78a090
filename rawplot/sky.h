// The sky tracks as data: where each PRN was on the sky (message 83's elevation and azimuth) over
// the log, as a path of cells of one degree of elevation by one wire unit (1.4 degrees) of
// azimuth. A step to the cell the satellite is already in adds nothing, and a step between two
// cells the path already joins adds nothing either: satellites repeat their tracks day after
// day, so a week costs little more than a day. A track breaks at a gap in time, when the PRN was
// not tracked in the epoch before, and at a jump of more than kMaxStep on the plot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qx::rawplot {

struct SkyCell {
  std::uint8_t elevation = 0;  // degrees, 0..90
  std::uint8_t azimuth = 0;    // wire units of 1.4 degrees, 0..255
  bool operator==(const SkyCell&) const = default;
};

// The place of a cell on a sky plot of radius 1: north up, east right, the horizon on the rim.
struct SkyPoint {
  double x = 0, y = 0;
};
SkyPoint sky_point(SkyCell cell);

class SkyTracks {
 public:
  static constexpr double kMaxStep = 0.15;             // of the plot's radius: about 13 degrees
  static constexpr std::size_t kMaxEdges = 1'000'000;  // beyond this no new step is kept

  struct Track {
    std::uint8_t prn = 0;
    std::vector<std::vector<SkyCell>> pieces;  // each drawn as one line
    SkyCell last;                              // where it was last seen
    std::uint64_t last_epoch = 0;              // the epoch number it was last seen in
  };

  // One tracking channel of the epoch being read. Elevations above 90 and the place 0/0 (no
  // almanac yet) are not places on the sky and are left out.
  void add(std::uint8_t prn, unsigned elevation, unsigned azimuth);
  // The epoch is read: the next add() calls belong to the next one.
  void next_epoch() { ++epoch_; }
  // A gap in time: every track breaks.
  void interrupt() { ++epoch_; }

  // The tracks seen, by PRN.
  std::vector<const Track*> tracks() const;

 private:
  std::array<Track, 256> tracks_{};
  std::array<bool, 256> seen_{};
  std::unordered_set<std::uint64_t> edges_;
  std::uint64_t epoch_ = 1;
};

}  // namespace qx::rawplot
