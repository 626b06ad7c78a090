// The receiver's transmit side: frames queue up and leave at the line rate of the baud
// (10 bit times per byte, 8N1), with the optional faults a host should survive: bit errors,
// stray bytes between frames and frames cut short. The faults come from one seeded generator,
// so a run with the same seed and the same traffic damages the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <vector>

namespace qx::rxsim {

struct FaultRates {
  double corrupt = 0.0;  // per byte: probability of one flipped bit
  double garbage = 0.0;  // per frame: probability of 1..8 stray bytes before it
  double drop = 0.0;     // per frame: probability that it is cut short (its tail never sent)
  std::uint64_t seed = 1;
  bool any() const { return corrupt > 0.0 || garbage > 0.0 || drop > 0.0; }
};

class FaultInjector {
 public:
  explicit FaultInjector(const FaultRates& rates) : rates_(rates), rng_(rates.seed) {}
  // The bytes that go on the line for `frame`.
  std::vector<std::uint8_t> apply(std::span<const std::uint8_t> frame);

 private:
  double uniform();  // [0, 1) from the engine's raw output, the same on every platform
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }

  FaultRates rates_;
  std::mt19937_64 rng_;
};

class Transmitter {
 public:
  // bytes_per_second 0 = no pacing (as fast as the caller writes).
  Transmitter(double bytes_per_second, const FaultRates& faults)
      : rate_(bytes_per_second), faults_(faults) {}

  void enqueue(std::span<const std::uint8_t> frame);
  // Bytes the line may carry by `now_ms` (a steady clock), taken off the queue.
  std::vector<std::uint8_t> take_due(std::int64_t now_ms);
  // Everything queued, taken off the queue (for a caller that paces the bytes itself).
  std::vector<std::uint8_t> take_all();
  // Puts back the tail of `bytes` from `accepted` on that the line did not take.
  void unsend(std::span<const std::uint8_t> bytes, std::size_t accepted);
  // Milliseconds from `now_ms` until the next byte may go; -1 with nothing queued.
  std::int64_t wait_ms(std::int64_t now_ms) const;
  void clear() {
    queue_.clear();
    drained_ = true;
  }
  std::size_t pending() const { return queue_.size(); }

 private:
  double rate_;
  FaultInjector faults_;
  std::deque<std::uint8_t> queue_;
  double next_free_ms_ = 0.0;  // when the line can start its next byte
  bool drained_ = true;        // the queue ran empty: the line may have stood idle since
};

}  // namespace qx::rxsim
