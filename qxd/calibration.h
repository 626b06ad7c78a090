// qxd --calibrate: the delay from the receiver's UTC second to the measurement point, over a
// number of epochs, and the chrony.conf line that compensates it.
//
// The host clock must already be right (kept by NTP from the network): the delay is measured
// against it. The result is refused when fewer than 90 % of the epochs gave a sample (the
// receiver had no fix, the line lost bytes) or when the delay varies by more than 5 ms (standard
// deviation): such a line gives no offset worth writing down.
#pragma once

#include <cstdint>
#include <string>

namespace qx::qxd {

struct CalibrationResult {
  bool accepted = false;
  std::string refusal;  // why not, when not accepted
  std::int64_t epochs = 0;
  std::int64_t samples = 0;
  double mean_s = 0.0;  // mean delay (positive: the point comes after the second)
  double sd_s = 0.0;    // sample standard deviation
};

class Calibration {
 public:
  static constexpr double kMinShare = 0.9;
  static constexpr double kMaxSdS = 0.005;

  explicit Calibration(std::int64_t epochs) : wanted_(epochs) {}

  // One epoch, with the delay of its sample (host time at the point minus the receiver's UTC).
  void add(double delay_s);
  // One epoch without a sample.
  void add_none() { ++seen_; }
  bool done() const { return seen_ >= wanted_; }
  std::int64_t epochs_seen() const { return seen_; }

  // Over the epochs asked for (those that never came count as epochs without a sample).
  CalibrationResult result() const;

 private:
  std::int64_t wanted_;
  std::int64_t seen_ = 0;
  std::int64_t samples_ = 0;
  double mean_ = 0.0;
  double m2_ = 0.0;  // Welford's sum of squared deviations
};

// "refclock SOCK PATH refid QX offset MEAN delay D", D = 4 x the standard deviation, at least
// 0.001 s.
std::string chrony_refclock_line(const std::string& path, double mean_s, double sd_s);

// What --calibrate prints: the figures, the line to use (when accepted) and the advice for a
// host with a PPS source; or why the result is refused.
std::string calibration_report(const CalibrationResult& result, const std::string& path);

}  // namespace qx::qxd
