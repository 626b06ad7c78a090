// Shared pieces of the rxsim tests: a receiver on the sample almanac at a fixed time and place,
// and collecting what it sends.
#pragma once

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "almanac_source.h"
#include "gps_time.h"
#include "receiver.h"

namespace qx::rxsim::testing {

inline std::string sample_almanac_path() {
  const char* dir = std::getenv("QX_SHARED_DATA");
  return std::string(dir != nullptr ? dir : "tests/data") + "/sample.alm";
}

inline AlmanacFrame sample_almanac() {
  auto frame = read_almanac_frame(sample_almanac_path());
  if (auto* problem = std::get_if<std::string>(&frame)) {
    ADD_FAILURE() << *problem;
    return {};
  }
  return std::get<AlmanacFrame>(frame);
}

// San Francisco, a week after the sample almanac's time of applicability.
inline ReceiverConfig demo_config(const char* time = "2012-09-27T18:00:00Z") {
  ReceiverConfig c;
  c.start = {37.752, -122.5, 10.0};
  c.start_utc_ms = *parse_iso8601_utc(time);
  c.almanac_frame = sample_almanac();
  return c;
}

struct Collector {
  std::vector<Frame> frames;
  Receiver::Sink sink() {
    return [this](Frame f) { frames.push_back(std::move(f)); };
  }
  std::vector<Frame> of_type(std::uint8_t type) const {
    std::vector<Frame> out;
    for (const Frame& f : frames) {
      if (f[4] == type) out.push_back(f);
    }
    return out;
  }
};

// Runs the start epoch and then `seconds` more.
inline void run_seconds(Receiver& r, Collector& c, int seconds) {
  r.advance(0, c.sink());
  for (int i = 0; i < seconds; ++i) r.advance(1000, c.sink());
}

}  // namespace qx::rxsim::testing
