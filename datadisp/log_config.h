// The log configuration: 36 flags that select the data log items (0..29) and the raw log
// message types (30..35), kept in "logs.dat".
#pragma once

#include <array>
#include <cstdint>

namespace qx::datadisp {

struct Context;

inline constexpr int kLogConfigItems = 36;
inline constexpr const char* kLogConfigFileName = "logs.dat";

struct LogConfig {
  std::array<std::uint16_t, kLogConfigItems> item{};  // non-zero = selected
};

// At start-up and on F4 on screen 5: "logs.dat" into context.log_config.
void log_config_load(Context& context);
// F3 on screen 5: context.log_config into "logs.dat" (temporary name and rename). False when it
// could not be written; a failed write, flush, close or rename is a failed file operation.
bool log_config_save(Context& context);

}  // namespace qx::datadisp
