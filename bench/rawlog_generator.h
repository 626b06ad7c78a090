// A synthetic raw log for the converter's benchmark: hours of receiver output as the monitor's
// raw log holds it, with every position and velocity format, the other message types, the odd
// burst of line noise and damaged frames, all from a fixed seed.
#pragma once

#include <cstdint>
#include <string>

namespace qx::bench {

struct GeneratedLog {
  std::uint64_t bytes = 0;
  std::uint64_t epochs = 0;  // complete 81-82-83 groups, each giving one line in each table
};

// Writes at least `min_bytes` to `path`; throws std::runtime_error when the file cannot be written.
GeneratedLog generate_raw_log(const std::string& path, std::uint64_t min_bytes,
                              std::uint32_t seed = 770);

}  // namespace qx::bench
