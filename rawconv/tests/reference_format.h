// The epoch lines written plainly with snprintf and the conversions of the output tables: the
// definition the fast writers are checked against.
#pragma once

#include <string>

#include "epoch.h"

namespace qx::rawconv::test {

std::string reference_report_line(const EpochState& s);
std::string reference_pvt_line(const EpochState& s);

}  // namespace qx::rawconv::test
