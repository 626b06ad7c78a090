// The time service's outputs: samples for chronyd (--chrony) and the calibration of their
// offset (--calibrate).
//
// Both judge each epoch by the sample rule (chrony_sample.h) at its measurement point (the start
// of its second's burst). The chrony output sends the sample (chrony_sender.h) and names, once
// each, the reasons that keep epochs from giving one, so a user sees why chronyd has no QX
// samples. The calibration waits for the first sample (a receiver just switched on has no fix
// yet), then takes the delay of each epoch's sample from the receiver's second to the point,
// and ends the run when it has seen its epochs (or when they stopped coming), with the report
// on standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "calibration.h"
#include "chrony_sample.h"
#include "chrony_sender.h"
#include "output.h"

namespace qx::qxd {

// What an epoch gives: a sample's UTC and point, or why none.
struct EpochSample {
  SampleRefusal refusal = SampleRefusal::none;
  std::int64_t utc_ms = 0;
  WallTime point{};
};
EpochSample epoch_sample(const EpochEvent& event);

// The words for a refusal, as the log says them.
const char* refusal_text(SampleRefusal refusal);

class ChronyOutput : public Output {
 public:
  ChronyOutput(ChronySender& sender, std::ostream& log) : sender_(sender), log_(log) {}

  void epoch(const EpochEvent& event) override;

 private:
  ChronySender& sender_;
  std::ostream& log_;
  std::uint32_t said_ = 0;  // bit n: refusal n was said
};

class CalibrationOutput : public Output {
 public:
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  // Epochs that have not come this long after the time they were due count as epochs without
  // a sample, and the calibration ends.
  static constexpr std::chrono::seconds kGrace{10};
  // The longest wait for the first sample: a cold start's first fix.
  static constexpr std::chrono::minutes kFirstSampleWait{15};

  CalibrationOutput(int epochs, std::string socket_path, std::ostream& out,
                    SteadyNow now = std::chrono::steady_clock::now);

  void epoch(const EpochEvent& event) override;
  int wait_limit_ms() const override;
  bool done() const override;
  // Prints the report (once) and gives the exit status: 0 accepted, 1 refused.
  int report();

 private:
  Calibration calibration_;
  int epochs_;
  bool started_ = false;  // the first sample came
  std::string path_;
  std::ostream& out_;
  SteadyNow now_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace qx::qxd
