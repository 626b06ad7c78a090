/*
 * Damages frames on their way into a byte queue and lets the bytes out at the line rate. Faults
 * are drawn once, at enqueue, so bytes returned by unsend are not damaged again. Pacing rests on
 * next_free_ms_, which take_due advances and unsend moves back. A refused tail must go back before
 * more bytes are taken, or the stream falls out of order.
 */
#include "transmitter.h"

#include <algorithm>
#include <cmath>

namespace qx::rxsim {

// The shift leaves 53 bits, which a double holds exactly, so the result stays below 1 and a rate
// of 1.0 hits on every draw.
double FaultInjector::uniform() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }

std::vector<std::uint8_t> FaultInjector::apply(std::span<const std::uint8_t> frame) {
  std::vector<std::uint8_t> out;
  if (!rates_.any()) return {frame.begin(), frame.end()};
  if (rates_.garbage > 0.0 && uniform() < rates_.garbage) {
    const std::uint64_t n = 1 + below(8);
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(below(256)));
  }
  std::size_t length = frame.size();
  // The size check keeps below() from dividing by zero; a 5-byte frame is cut to 1..4 bytes.
  if (rates_.drop > 0.0 && frame.size() > 1 && uniform() < rates_.drop) {
    length = 1 + static_cast<std::size_t>(below(frame.size() - 1));
  }
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t b = frame[i];
    if (rates_.corrupt > 0.0 && uniform() < rates_.corrupt) {
      b = static_cast<std::uint8_t>(b ^ (1u << below(8)));
    }
    out.push_back(b);
  }
  return out;
}

void Transmitter::enqueue(std::span<const std::uint8_t> frame) {
  const std::vector<std::uint8_t> bytes = faults_.apply(frame);
  queue_.insert(queue_.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Transmitter::take_due(std::int64_t now_ms) {
  std::size_t n = queue_.size();
  if (rate_ > 0.0 && n > 0) {
    const double byte_ms = 1000.0 / rate_;
    const double now = static_cast<double>(now_ms);
    // A line that stood idle starts afresh: unused byte times do not pile up into a burst.
    if (drained_ && next_free_ms_ < now) next_free_ms_ = now;
    drained_ = false;
    // The +1 counts the byte that starts right at next_free_ms_: at 960 bytes/s, 10 ms past it
    // gives floor(9.6) + 1 = 10.
    const double due = next_free_ms_ > now ? 0.0 : std::floor((now - next_free_ms_) / byte_ms) + 1.0;
    n = std::min(n, static_cast<std::size_t>(due));
    next_free_ms_ += static_cast<double>(n) * byte_ms;
  }
  std::vector<std::uint8_t> out(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  if (queue_.empty()) drained_ = true;
  return out;
}

std::vector<std::uint8_t> Transmitter::take_all() {
  std::vector<std::uint8_t> out(queue_.begin(), queue_.end());
  queue_.clear();
  drained_ = true;
  return out;
}

void Transmitter::unsend(std::span<const std::uint8_t> bytes, std::size_t accepted) {
  if (accepted >= bytes.size()) return;
  queue_.insert(queue_.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(accepted), bytes.end());
  if (rate_ > 0.0) next_free_ms_ -= static_cast<double>(bytes.size() - accepted) * 1000.0 / rate_;
  // The line stood still: when it takes bytes again they leave at the line rate, not in a
  // burst that makes up for the time it was full.
  drained_ = true;
}

std::int64_t Transmitter::wait_ms(std::int64_t now_ms) const {
  if (queue_.empty()) return -1;
  if (rate_ <= 0.0) return 0;
  // Rounded up so that take_due has a byte ready after the wait; rounding down could return 0 too
  // early and make the caller spin.
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(next_free_ms_)) - now_ms);
}

}  // namespace qx::rxsim
