// The calibration's figures, its refusals, and the chrony.conf line.
#include "calibration.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace qx::qxd {
namespace {

TEST(Calibration, MeanAndSampleStandardDeviation) {
  Calibration c(4);
  for (double d : {0.249, 0.251, 0.250, 0.250}) c.add(d);
  EXPECT_TRUE(c.done());
  const CalibrationResult r = c.result();
  EXPECT_TRUE(r.accepted) << r.refusal;
  EXPECT_EQ(r.samples, 4);
  EXPECT_NEAR(r.mean_s, 0.250, 1e-12);
  // The deviations are -1, +1, 0 and 0 ms, so their squares sum to 2e-6. The divisor is n - 1 = 3;
  // dividing by 4 would miss the tolerance.
  EXPECT_NEAR(r.sd_s, std::sqrt(2e-6 / 3.0), 1e-12);
}

TEST(Calibration, RefusedBelow90PercentOrAbove5Ms) {
  struct Case {
    const char* legend;
    std::int64_t epochs;
    std::vector<double> delays;  // NaN: an epoch without a sample
    bool accepted;
    const char* said;
  };
  const double none = std::nan("");
  // Two samples that lie x apart have a sample standard deviation of x / sqrt(2), so the factor
  // sqrt(2) in the last two rows gives exactly 4.9 and 5.1 ms, one on each side of the limit.
  const Case cases[] = {
      {"9 of 10", 10, {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, none}, true, ""},
      {"8 of 10", 10, {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, none, none}, false, "only 8 of 10"},
      {"epochs that never came count", 10, {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, false, "only 8 of 10"},
      {"a single sample has no spread", 1, {0.25}, false, "only 1 of 1"},
      {"sd 4.9 ms", 2, {0.25, 0.25 + 0.0049 * std::sqrt(2.0)}, true, ""},
      {"sd 5.1 ms", 2, {0.25, 0.25 + 0.0051 * std::sqrt(2.0)}, false, "standard deviation 5.100 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    Calibration cal(c.epochs);
    for (double d : c.delays) {
      if (std::isnan(d)) {
        cal.add_none();
      } else {
        cal.add(d);
      }
    }
    // Asked for even when fewer epochs came than were planned, as in the third row: the share is
    // taken of the planned 10.
    const CalibrationResult r = cal.result();
    EXPECT_EQ(r.accepted, c.accepted);
    // An empty text is found in any string, so this checks the wording of refused rows only.
    EXPECT_NE(r.refusal.find(c.said), std::string::npos) << r.refusal;
    const std::string report = calibration_report(r, "/run/chrony.qx770.sock");
    // A refused calibration must not print a line that could be pasted into chrony.conf.
    EXPECT_EQ(report.find("refclock SOCK") != std::string::npos, c.accepted) << report;
  }
}

TEST(Calibration, TheRefclockLine) {
  struct Case {
    double mean, sd;
    const char* line;
  };
  // The delay is four times the deviation, at least 0.0010, and rounded up to four decimals:
  // 0.0003 gives 0.0012, 0.0001 would give 0.0004 and is raised to 0.0010, and 0.00031 gives
  // 0.00124, written as 0.0013.
  const Case cases[] = {
      {0.250123, 0.0003, "refclock SOCK /run/chrony.qx770.sock refid QX offset 0.250123 delay 0.0012"},
      {0.250123, 0.0001, "refclock SOCK /run/chrony.qx770.sock refid QX offset 0.250123 delay 0.0010"},
      {0.0, 0.0, "refclock SOCK /run/chrony.qx770.sock refid QX offset 0.000000 delay 0.0010"},
      {0.1, 0.00031, "refclock SOCK /run/chrony.qx770.sock refid QX offset 0.100000 delay 0.0013"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(chrony_refclock_line("/run/chrony.qx770.sock", c.mean, c.sd), c.line);
  }
}

}  // namespace
}  // namespace qx::qxd
