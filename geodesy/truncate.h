// Cutting a double toward zero into an integer without undefined behaviour: values outside the
// target range saturate and NaN gives 0. Inside the range this is exactly the C conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qx {

template <typename Int>
Int truncate_to(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= lo) return std::numeric_limits<Int>::min();
  if (value >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

inline int truncate_to_int(double value) { return truncate_to<int>(value); }
inline std::int32_t truncate_to_int32(double value) { return truncate_to<std::int32_t>(value); }
inline std::int16_t truncate_to_int16(double value) { return truncate_to<std::int16_t>(value); }

}  // namespace qx
