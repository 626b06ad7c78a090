/*
 * Turns each epoch into a time sample or a reason for having none, and passes the result to one of
 * two outputs. Both go through epoch_sample, so they accept and refuse the same epochs. The chrony
 * output sends the offset at once; the calibration gathers the negated offsets until it has enough
 * or its deadline passes. A caller waits no longer than wait_limit_ms, tests done, and then asks
 * for the report.
 */
#include "time_outputs.h"

#include <algorithm>

namespace qx::qxd {

EpochSample epoch_sample(const EpochEvent& event) {
  EpochSample sample;
  sample.refusal = sample_refusal(event.facts, !event.facts.mispaired, event.time,
                                  event.second_start.has_value());
  // The reads below depend on this return: both optionals are dereferenced unchecked, so the
  // sample rule must have refused an epoch that lacks either.
  if (sample.refusal != SampleRefusal::none) return sample;
  sample.utc_ms = *receiver_utc_ms(event.facts);
  sample.point = *event.second_start;
  return sample;
}

const char* refusal_text(SampleRefusal refusal) {
  switch (refusal) {
    case SampleRefusal::none: return "a sample";
    case SampleRefusal::no_fix: return "the receiver has no 2D or 3D fix";
    case SampleRefusal::mispaired: return "the fix and the time are of different seconds (frames lost)";
    case SampleRefusal::not_utc: return "the receiver gives local time, not UTC (its setup)";
    case SampleRefusal::receiver_clock: return "the time comes from the receiver's clock, not the satellites";
    case SampleRefusal::no_utc_correction: return "the receiver has no UTC correction yet (GPS time)";
    case SampleRefusal::no_date: return "the receiver knows no date";
    case SampleRefusal::leap_second: return "a leap second";
    case SampleRefusal::no_point: return "the start of the second was not seen (the line never quiet for 100 ms)";
  }
  return "";
}

void ChronyOutput::epoch(const EpochEvent& event) {
  const EpochSample sample = epoch_sample(event);
  if (sample.refusal == SampleRefusal::none) {
    sender_.send(encode_sock_sample(sample.point, sample_offset_s(sample.utc_ms, sample.point)));
    return;
  }
  // Each refusal has its own bit, which is never cleared, so a reason that returns after good
  // samples is not logged again.
  const auto bit = 1U << static_cast<unsigned>(sample.refusal);
  if ((said_ & bit) != 0) return;
  said_ |= bit;
  log_ << "qxd: no time sample while " << refusal_text(sample.refusal) << '\n' << std::flush;
}

CalibrationOutput::CalibrationOutput(int epochs, std::string socket_path, std::ostream& out,
                                     SteadyNow now)
    : calibration_(epochs), epochs_(epochs), path_(std::move(socket_path)), out_(out),
      now_(std::move(now)) {
  deadline_ = now_() + kFirstSampleWait;
}

void CalibrationOutput::epoch(const EpochEvent& event) {
  if (calibration_.done()) return;
  const EpochSample sample = epoch_sample(event);
  if (!started_) {
    if (sample.refusal != SampleRefusal::none) return;  // still waiting for the first
    started_ = true;
    // The long first wait is replaced by the run's own: 60 epochs give 60 + 10 = 70 s from the
    // first sample.
    deadline_ = now_() + std::chrono::seconds(epochs_) + kGrace;
  }
  if (sample.refusal != SampleRefusal::none) {
    calibration_.add_none();
    return;
  }
  // The delay: host time at the point minus the receiver's second (the negated offset).
  calibration_.add(-sample_offset_s(sample.utc_ms, sample.point));
}

int CalibrationOutput::wait_limit_ms() const {
  // Rounding up keeps 0.4 ms from becoming a wait of 0 and a busy loop. The clamp makes a passed
  // deadline 0 and caps a wait at one second.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now_()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1000));
}

bool CalibrationOutput::done() const { return calibration_.done() || now_() >= deadline_; }

int CalibrationOutput::report() {
  const CalibrationResult result = calibration_.result();
  out_ << calibration_report(result, path_) << std::flush;
  return result.accepted ? 0 : 1;
}

}  // namespace qx::qxd
