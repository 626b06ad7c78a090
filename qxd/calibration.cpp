/*
 * Keeps a running mean and spread of delays as epochs come in, then judges them and words the
 * outcome. Each sample is folded into the sums at once, so no delays are stored, and result()
 * reads those sums without changing them. The formatting functions work from the finished figures,
 * and the report holds the chrony line only when the result was accepted.
 */
#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qx::qxd {

void Calibration::add(double delay_s) {
  ++seen_;
  ++samples_;
  const double d = delay_s - mean_;
  mean_ += d / static_cast<double>(samples_);
  // One factor uses the mean before this sample, the other the mean after it: delays 0.010 and
  // 0.020 add 0.010 * 0.005 = 0.00005.
  m2_ += d * (delay_s - mean_);
}

CalibrationResult Calibration::result() const {
  CalibrationResult r;
  // A run stopped early is still judged by the epochs asked for: 50 samples of 100 wanted are
  // refused.
  r.epochs = std::max(wanted_, seen_);
  r.samples = samples_;
  r.mean_s = mean_;
  r.sd_s = samples_ > 1 ? std::sqrt(m2_ / static_cast<double>(samples_ - 1)) : 0.0;
  char text[200];
  if (samples_ < 2 || static_cast<double>(samples_) < kMinShare * static_cast<double>(r.epochs)) {
    std::snprintf(text, sizeof text,
                  "only %lld of %lld epochs gave a time sample (90 %% are needed): is there a "
                  "fix with UTC, and does the line lose bytes?",
                  static_cast<long long>(samples_), static_cast<long long>(r.epochs));
    r.refusal = text;
  } else if (r.sd_s > kMaxSdS) {
    std::snprintf(text, sizeof text,
                  "the delay varies too much: standard deviation %.3f ms (at most 5 ms); "
                  "a busy host or a line that buffers irregularly",
                  r.sd_s * 1e3);
    r.refusal = text;
  } else {
    r.accepted = true;
  }
  return r;
}

// An sd_s of 0.00123 gives 49.2 steps of 0.1 ms, so delay 0.0050. Subtracting 1e-9 keeps rounding
// noise above a whole step from adding another.
std::string chrony_refclock_line(const std::string& path, double mean_s, double sd_s) {
  // The delay is rounded up to 0.1 ms, so it is never below 4 standard deviations.
  const double delay = std::max(0.001, std::ceil(4.0 * sd_s * 1e4 - 1e-9) / 1e4);
  char text[64];
  std::snprintf(text, sizeof text, " offset %.6f delay %.4f", mean_s, delay);
  return "refclock SOCK " + path + " refid QX" + text;
}

std::string calibration_report(const CalibrationResult& result, const std::string& path) {
  char text[200];
  std::snprintf(text, sizeof text,
                "qxd: %lld of %lld epochs gave a time sample; delay from the receiver's second "
                "to the measurement point: mean %.6f s, standard deviation %.3f ms\n",
                static_cast<long long>(result.samples), static_cast<long long>(result.epochs),
                result.mean_s, result.sd_s * 1e3);
  std::string out = text;
  if (!result.accepted) return out + "qxd: calibration refused: " + result.refusal + "\n";
  out += "The line for chrony.conf:\n";
  out += chrony_refclock_line(path, result.mean_s, result.sd_s) + "\n";
  out +=
      "Where a PPS source is used, add noselect to this line (it then only numbers the seconds "
      "of the PPS refclock, which takes lock QX).\n";
  return out;
}

}  // namespace qx::qxd
