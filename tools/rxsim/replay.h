// Replay timing of a raw log: each frame gets its send time (at pace 1) from the epoch it belongs
// to. Epochs are told apart by the time the frames carry: the time of week of message 81 when the
// log has any, else the time of day of message 82; the gap between epochs is the difference of
// those times (1 s where it is negative or longer than a minute, as in a log that was paused).
// Between timed frames, or in a log without any, a message type that comes again starts the
// next second (an 83 each second between 81s every five seconds).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "messages.h"

namespace qx::rxsim {

struct ReplayItem {
  Frame frame;
  std::int64_t at_ms = 0;  // from the start of the replay, at pace 1
};

std::vector<ReplayItem> replay_schedule(std::vector<Frame> frames);

}  // namespace qx::rxsim
