/*
 * Redraws one status line in place with carriage returns, skipping updates that would show the
 * same percent, until finish erases it.
 */
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qx::rawplot {

void ProgressLine::update(double fraction) {
  if (finished_) return;
  const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  const std::string text = "rawplot: reading the log, " + std::to_string(percent) + "%";
  // A shorter text is padded to the longest one so far, so no old characters remain.
  const std::size_t blanks = shown_length_ > text.size() ? shown_length_ - text.size() : 0;
  out_ << '\r' << text << std::string(blanks, ' ') << std::flush;
  shown_length_ = std::max(shown_length_, text.size());
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (shown_length_ > 0) out_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
}

}  // namespace qx::rawplot
