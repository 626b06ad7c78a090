// The strips of the time panels as data. The signal strips: for each of the ten channels and
// each pixel column of the time axis, the mean signal level of the epochs that fell into it and
// the PRN the channel tracked last in it. An idle channel (state 0, or PRN 0) or one without a
// signal (level 0, still searching) adds nothing, so its column stays empty. Where epochs are
// further apart than a column, a channel that tracked the same PRN at both ends holds its colour
// across the columns between, unless a gap in time or an epoch without it came between. The fix
// kind strip: below.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot_data.h"
#include "receiver_epoch.h"

namespace qx::rawplot {

class SignalStrips {
 public:
  struct Cell {
    std::uint32_t sum = 0;
    std::uint32_t count = 0;
    std::uint8_t prn = 0;  // the PRN of the last epoch in the column
    double mean() const { return count == 0 ? 0.0 : static_cast<double>(sum) / count; }
  };

  explicit SignalStrips(std::size_t columns = 1);

  void add(std::size_t column, std::size_t channel, std::uint8_t prn, std::uint8_t signal);
  // Every non-idle channel of an epoch; the channels it does not have stop holding their colour.
  void add_epoch(std::size_t column, const Epoch& epoch);
  // A gap in time: no channel holds its colour across it.
  void interrupt() { holding_.fill(false); }

  std::size_t columns() const { return columns_; }
  const Cell& cell(std::size_t channel, std::size_t column) const {
    return cells_[channel][column];
  }
  bool empty() const { return !any_; }
  unsigned low() const { return low_; }  // the weakest and strongest level seen
  unsigned high() const { return high_; }

 private:
  std::size_t columns_;
  std::array<std::vector<Cell>, Epoch::kChannels> cells_;
  std::array<std::size_t, Epoch::kChannels> last_column_{};
  std::array<bool, Epoch::kChannels> holding_{};  // the channel had a signal in the epoch before
  bool any_ = false;
  unsigned low_ = 0, high_ = 0;
};

// The fix kind strip as data: for each pixel column the set of fix kinds (fix_kind_bit) of the
// epochs that fell into it. Where epochs are further apart than a column, the kind of the epoch
// before holds over the columns up to the next one, unless a gap in time came between.
class FixStrip {
 public:
  explicit FixStrip(std::size_t columns = 1) : kinds_(std::max<std::size_t>(columns, 1), 0) {}

  void add(std::size_t column, FixKind kind);
  void interrupt() { holding_ = false; }

  std::size_t columns() const { return kinds_.size(); }
  std::uint8_t kinds(std::size_t column) const { return kinds_[column]; }

 private:
  std::vector<std::uint8_t> kinds_;
  std::size_t last_column_ = 0;
  std::uint8_t last_kind_ = 0;
  bool holding_ = false;
};

}  // namespace qx::rawplot
