#include "session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "frame_splitter.h"

namespace qx::rxsim {

namespace {

constexpr int kLongestWaitMs = 100;
constexpr std::int64_t kReopenDelayMs = 1000;
constexpr std::int64_t kReplayLingerMs = 1000;
constexpr std::size_t kFastReplayAhead = 256;  // bytes
// On the system clock the loop polls until this close to an epoch, then sleeps to it exactly.
constexpr std::int64_t kExactLeadUs = 2000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The system time of the next second's first byte after `now_us`.
std::int64_t next_epoch_us(std::int64_t now_us, std::int64_t latency_us) {
  return (floor_div(now_us - latency_us, 1'000'000) + 1) * 1'000'000 + latency_us;
}

std::string hex_of(std::span<const std::uint8_t> bytes) {
  std::string s;
  char b[4];
  for (std::uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// Writes what the transmitter lets go now; what the line refuses goes back on the queue.
// True when the line refused bytes (a host that holds it open without reading): the caller
// then waits for the line to take more instead of retrying at once.
bool pump(Transmitter& tx, Line& line, std::int64_t now) {
  if (!line.connected()) {
    tx.clear();  // a receiver talking to nobody: the bytes are lost
    return false;
  }
  const std::vector<std::uint8_t> bytes = tx.take_due(now);
  if (bytes.empty()) return false;
  const std::size_t accepted = line.write(bytes);
  tx.unsend(bytes, accepted);
  return accepted < bytes.size();
}

void drain_input(Line& line, FrameSplitter* splitter) {
  std::array<std::uint8_t, 512> buf{};
  for (int i = 0; i < 16; ++i) {
    const std::size_t n = line.read(buf);
    if (n == 0) return;
    if (splitter != nullptr) splitter->push(std::span<const std::uint8_t>(buf.data(), n));
  }
}

int clamp_wait(std::int64_t ms) {
  return static_cast<int>(std::clamp<std::int64_t>(ms, 0, kLongestWaitMs));
}

void sleep_on(Line& line, bool line_full, std::int64_t wait_ms) {
  if (line_full) {
    line.wait_writable(clamp_wait(wait_ms));
  } else {
    line.wait(clamp_wait(wait_ms));
  }
}

// The queued bytes, each at its own time on the system clock from `start_us` on (one byte time
// apart), not at the ticks of a millisecond clock. What the line refuses goes back on the queue.
void send_burst(Transmitter& tx, Line& line, std::int64_t start_us, double byte_us,
                const SessionEnv& env) {
  const std::vector<std::uint8_t> bytes = tx.take_all();
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    env.sleep_until_system_us(start_us + std::llround(static_cast<double>(k) * byte_us));
    if (env.stop() || line.write(std::span<const std::uint8_t>(&bytes[k], 1)) == 0) {
      tx.unsend(bytes, k);
      return;
    }
  }
}

}  // namespace

int run_live(Receiver& receiver, Transmitter& tx, const LiveOptions& options, SessionEnv env) {
  Line& line = env.line;
  const Receiver::Sink send = [&](Frame f) {
    if (!line.connected()) return;
    if (tx.pending() + f.size() > options.max_queue) {
      if (env.log) *env.log << "rxsim: line overrun, frame " << std::hex << int{f[4]} << std::dec << " dropped\n";
      return;
    }
    tx.enqueue(f);
  };
  FrameSplitter splitter([&](std::span<const std::uint8_t> frame) {
    if (env.log) *env.log << "rxsim: received " << hex_of(frame) << '\n';
    receiver.handle_command(frame, send);
  });

  const bool on_system_clock = options.latency_us >= 0;
  const std::int64_t start = env.now_ms();
  std::int64_t last = start;
  double carry_ms = 0.0;  // simulated milliseconds not yet handed to the receiver
  std::int64_t hangup_at = options.hangup_after_ms >= 0 ? start + options.hangup_after_ms : -1;
  std::int64_t reopen_at = -1;
  std::size_t rejected = 0;
  receiver.advance(0, send);

  while (!env.stop()) {
    const std::int64_t now = env.now_ms();
    if (hangup_at >= 0 && now >= hangup_at) {
      line.hang_up();
      tx.clear();
      if (env.log) *env.log << "rxsim: line hung up\n";
      hangup_at = -1;
      reopen_at = now + kReopenDelayMs;
    }
    if (reopen_at >= 0 && now >= reopen_at) {
      reopen_at = -1;
      if (!line.reopen()) {
        if (env.log) *env.log << "rxsim: the line could not be brought back\n";
        return 1;
      }
      if (env.paths) *env.paths << line.path() << std::endl;
      if (env.log) *env.log << "rxsim: line back on " << line.path() << '\n';
    }
    if (on_system_clock) {
      const std::int64_t before = floor_div(receiver.utc_ms(), 1000);
      receiver.advance(floor_div(env.system_us() - options.latency_us, 1000) - receiver.utc_ms(), send);
      const std::int64_t second = floor_div(receiver.utc_ms(), 1000);
      if (second != before && line.connected() && tx.pending() > 0) {
        send_burst(tx, line, second * 1'000'000 + options.latency_us, options.byte_us, env);
      }
    } else {
      carry_ms += static_cast<double>(now - last) * options.pace;
      last = now;
      const auto whole = static_cast<std::int64_t>(carry_ms);
      carry_ms -= static_cast<double>(whole);
      receiver.advance(whole, send);
    }

    drain_input(line, &splitter);
    if (env.log && splitter.rejected() != rejected) {
      *env.log << "rxsim: ignored " << splitter.rejected() - rejected << " damaged frame(s) from the host\n";
    }
    rejected = splitter.rejected();
    const bool line_full = pump(tx, line, now);

    // Sleep until the next epoch, the next byte time (or room on a full line) or the hang-up,
    // whichever is first.
    std::int64_t wait = 0;
    if (on_system_clock) {
      const std::int64_t now_us = env.system_us();
      const std::int64_t to_epoch_us = next_epoch_us(now_us, options.latency_us) - now_us;
      if (to_epoch_us <= kExactLeadUs + 1000) {
        env.sleep_until_system_us(now_us + to_epoch_us);
        continue;
      }
      wait = (to_epoch_us - kExactLeadUs) / 1000;
    } else {
      const std::int64_t to_epoch_sim = 1000 - (((receiver.utc_ms() % 1000) + 1000) % 1000);
      wait = static_cast<std::int64_t>(std::ceil(to_epoch_sim / options.pace));
    }
    const std::int64_t tx_wait = tx.wait_ms(now);
    if (tx_wait >= 0 && !line_full) wait = std::min(wait, tx_wait);
    if (hangup_at >= 0) wait = std::min(wait, hangup_at - now);
    if (reopen_at >= 0) wait = std::min(wait, reopen_at - now);
    sleep_on(line, line_full, wait);
  }
  return 0;
}

int run_replay(const std::vector<ReplayItem>& items, Transmitter& tx, const ReplayOptions& options,
               SessionEnv env) {
  Line& line = env.line;
  // A replay waits for its listener: nothing is sent until a host has the line open.
  while (!env.stop() && !line.connected()) line.wait(kLongestWaitMs);
  std::int64_t start = env.now_ms();
  std::size_t next = 0;
  const std::int64_t length_ms = items.empty() ? 0 : items.back().at_ms + 1000;
  auto due_ms = [&](std::int64_t at_ms) {
    return options.pace > 0.0 ? start + static_cast<std::int64_t>(std::llround(at_ms / options.pace))
                              : start;
  };
  while (!env.stop()) {
    const std::int64_t now = env.now_ms();
    while (next < items.size() && due_ms(items[next].at_ms) <= now) {
      // At pace 0 frames are queued just ahead of the line, so it never stands idle.
      if (options.pace <= 0.0 && tx.pending() > kFastReplayAhead) break;
      if (line.connected()) tx.enqueue(items[next].frame);
      ++next;
    }
    drain_input(line, nullptr);  // hosts may send commands; a replay does not answer them
    const bool line_full = pump(tx, line, now);
    if (next == items.size() && tx.pending() == 0) {
      if (!options.loop) {
        // The pty's unread bytes go with it: keep the line open until the host has had them.
        const std::int64_t linger_end = now + kReplayLingerMs;
        while (!env.stop() && line.connected() && env.now_ms() < linger_end) {
          drain_input(line, nullptr);
          line.wait(clamp_wait(linger_end - env.now_ms()));
        }
        return 0;
      }
      if (now >= due_ms(length_ms) || options.pace <= 0.0) {
        start = now;
        next = 0;
        continue;
      }
    }
    std::int64_t wait = kLongestWaitMs;
    const std::int64_t tx_wait = tx.wait_ms(now);
    if (tx_wait >= 0 && !line_full) wait = std::min(wait, tx_wait);
    if (next < items.size() && !(options.pace <= 0.0)) wait = std::min(wait, due_ms(items[next].at_ms) - now);
    if (next == items.size() && tx.pending() == 0 && options.loop && options.pace > 0.0) {
      wait = std::min(wait, due_ms(length_ms) - now);
    }
    sleep_on(line, line_full, wait);
  }
  return 0;
}

bool synthesize_log(Receiver& receiver, Transmitter& tx, std::int64_t epochs, const LogOutput& out) {
  const Receiver::Sink send = [&](Frame f) { tx.enqueue(f); };
  for (std::int64_t i = 0; i < epochs; ++i) {
    receiver.advance(i == 0 ? 0 : 1000, send);
    const std::vector<std::uint8_t> bytes = tx.take_due(0);
    if (!out(bytes)) return false;
  }
  return true;
}

std::vector<std::uint8_t> synthesize_log(Receiver& receiver, Transmitter& tx, int epochs) {
  std::vector<std::uint8_t> log;
  synthesize_log(receiver, tx, epochs, [&](std::span<const std::uint8_t> bytes) {
    log.insert(log.end(), bytes.begin(), bytes.end());
    return true;
  });
  return log;
}

}  // namespace qx::rxsim
