/*
 * Folds epochs into pixel columns as they arrive in time order. Each add marks its own column and,
 * while the holding flag is set, first fills the columns skipped since the previous one. An
 * interrupt, or a channel that add_epoch finds idle, clears that flag, so the skipped columns stay
 * as they were.
 */
#include "strips.h"

#include <algorithm>

namespace qx::rawplot {

SignalStrips::SignalStrips(std::size_t columns) : columns_(std::max<std::size_t>(columns, 1)) {
  for (std::vector<Cell>& strip : cells_) strip.assign(columns_, Cell{});
}

void SignalStrips::add(std::size_t column, std::size_t channel, std::uint8_t prn,
                       std::uint8_t signal) {
  if (channel >= cells_.size()) return;
  column = std::min(column, columns_ - 1);
  std::vector<Cell>& strip = cells_[channel];
  const std::size_t last = last_column_[channel];
  // With the same PRN at columns 3 and 7, columns 4 to 6 become copies of cell 3, sum and count
  // included, so they show its mean. This must run before last_column_ moves on.
  if (holding_[channel] && column > last + 1 && strip[last].prn == prn) {
    for (std::size_t c = last + 1; c < column; ++c) strip[c] = strip[last];
  }
  last_column_[channel] = column;
  holding_[channel] = true;
  Cell& c = strip[column];
  c.sum += signal;
  ++c.count;
  c.prn = prn;
  if (!any_) {
    low_ = high_ = signal;
    any_ = true;
  }
  low_ = std::min<unsigned>(low_, signal);
  high_ = std::max<unsigned>(high_, signal);
}

void SignalStrips::add_epoch(std::size_t column, const Epoch& epoch) {
  for (std::size_t k = 0; k < Epoch::kChannels; ++k) {
    const EpochChannel& ch = epoch.channel[k];
    if (ch.state == 0 || ch.prn == 0 || ch.signal == 0) {
      holding_[k] = false;
      continue;
    }
    add(column, k, static_cast<std::uint8_t>(ch.prn),
        static_cast<std::uint8_t>(std::min<unsigned>(ch.signal, 255)));
  }
}

void FixStrip::add(std::size_t column, FixKind kind) {
  column = std::min(column, kinds_.size() - 1);
  if (holding_) {
    for (std::size_t c = last_column_ + 1; c < column; ++c) kinds_[c] |= last_kind_;
  }
  last_kind_ = fix_kind_bit(kind);
  kinds_[column] |= last_kind_;
  last_column_ = column;
  holding_ = true;
}

}  // namespace qx::rawplot
