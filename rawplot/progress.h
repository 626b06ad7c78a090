// The progress line of a long plot: the percent of the work done, rewritten in place on a
// terminal and wiped at the end, so nothing of it stays in the user's scrollback.
#pragma once

#include <cstddef>
#include <ostream>

namespace qx::rawplot {

class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& out) : out_(out) {}
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(double fraction);  // 0..1
  // Wipes the line (once); further updates are ignored.
  void finish();

 private:
  std::ostream& out_;
  int shown_percent_ = -1;
  std::size_t shown_length_ = 0;
  bool finished_ = false;
};

}  // namespace qx::rawplot
