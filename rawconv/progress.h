// The progress line of a long conversion: percent of the input and epochs so far, rewritten in
// place on a terminal and wiped at the end, so nothing of it stays in the user's scrollback.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace qx::rawconv {

class ProgressLine {
 public:
  ProgressLine(std::ostream& out, std::uint64_t input_size) : out_(out), input_size_(input_size) {}
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(std::uint64_t bytes_read, std::uint64_t epochs);
  // Wipes the line (once); further updates are ignored.
  void finish();

 private:
  std::ostream& out_;
  std::uint64_t input_size_;
  int shown_percent_ = -1;
  std::size_t shown_length_ = 0;
  bool finished_ = false;
};

}  // namespace qx::rawconv
