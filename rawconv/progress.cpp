/*
 * Redraws the line only when the whole percentage changes, and remembers the longest text shown so
 * that finish() can blank all of it.
 */
#include "progress.h"

#include <algorithm>

namespace qx::rawconv {

void ProgressLine::update(std::uint64_t bytes_read, std::uint64_t epochs) {
  if (finished_ || input_size_ == 0) return;
  // The minimum keeps the result at 100 if the file grows while it is read; 21 of 40 bytes gives
  // 52.
  const int percent =
      static_cast<int>(std::min<std::uint64_t>(bytes_read, input_size_) * 100 / input_size_);
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  const std::string text =
      "rawconv: " + std::to_string(percent) + "% converted, " + std::to_string(epochs) + " epochs";
  // Blanks cover the rest of a longer line shown before.
  const std::size_t blanks = shown_length_ > text.size() ? shown_length_ - text.size() : 0;
  out_ << '\r' << text << std::string(blanks, ' ') << std::flush;
  shown_length_ = std::max(shown_length_, text.size());
}

void ProgressLine::finish() {
  if (finished_) return;
  finished_ = true;
  if (shown_length_ > 0) out_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
}

}  // namespace qx::rawconv
