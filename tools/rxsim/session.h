// The two ways rxsim drives a line: as a live receiver (epochs, commands, faults, a hang-up) and
// as a replayer of a raw log. Both take the line, a steady clock and a stop test from outside,
// so that tests can run them against a fake line and a fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

#include "line.h"
#include "receiver.h"
#include "replay.h"
#include "transmitter.h"

namespace qx::rxsim {

struct SessionEnv {
  Line& line;
  std::function<std::int64_t()> now_ms;  // steady clock
  std::function<bool()> stop;
  std::ostream* log = nullptr;           // verbose traffic notes, or none
  std::ostream* paths = nullptr;         // where a new pty's path is announced after a hang-up
  // The system clock in microseconds since 1970 and an exact sleep until a time of it, for a
  // live receiver on the system clock (LiveOptions::latency_us >= 0).
  std::function<std::int64_t()> system_us;
  std::function<void(std::int64_t)> sleep_until_system_us;
};

struct LiveOptions {
  double pace = 1.0;                     // simulated seconds per second (> 0)
  std::int64_t hangup_after_ms = -1;     // -1 = never
  std::size_t max_queue = 8192;          // bytes; further frames are dropped (an overrun)
  // >= 0: the receiver keeps the system clock (pace 1), and the frames of each UTC second leave
  // this long after the system clock's whole second, byte after byte at the line rate on the
  // system clock itself, so a host that times their arrival knows the truth to the microsecond.
  // -1: the receiver's clock runs on the steady clock at `pace`.
  std::int64_t latency_us = -1;
  double byte_us = 0.0;                  // time of one byte on the line (system-clock mode)
};

// Runs until stop() is true. Returns 0, or 1 when the line could not be brought back.
int run_live(Receiver& receiver, Transmitter& tx, const LiveOptions& options, SessionEnv env);

struct ReplayOptions {
  double pace = 1.0;  // 0 = as fast as the line allows
  bool loop = false;
};

// Waits for a host to open the line, sends the items at their times (divided by the pace), then
// returns 0 a second after the last byte went on the line (or once the host closes it); with `loop` it starts again a second after the end until stop() is true.
int run_replay(const std::vector<ReplayItem>& items, Transmitter& tx, const ReplayOptions& options,
               SessionEnv env);

// N epochs of the receiver, one simulated second apart, as the bytes a raw log would hold,
// handed to `out` epoch by epoch; stops early (false) when `out` returns false.
using LogOutput = std::function<bool(std::span<const std::uint8_t>)>;
bool synthesize_log(Receiver& receiver, Transmitter& tx, std::int64_t epochs, const LogOutput& out);
// The same, kept whole in memory (for tests and short logs).
std::vector<std::uint8_t> synthesize_log(Receiver& receiver, Transmitter& tx, int epochs);

}  // namespace qx::rxsim
