#include "replay.h"

#include <algorithm>
#include <array>
#include <optional>

#include "frame.h"

namespace qx::rxsim {

namespace {

constexpr std::int64_t kDefaultGapMs = 1000;
constexpr std::int64_t kLongestGapMs = 60000;

enum class KeySource { kTow81, kTime82, kFirstType };

std::optional<std::int64_t> frame_key(const Frame& f, KeySource source, std::uint8_t first_type) {
  switch (source) {
    case KeySource::kTow81:
      if (f[4] == 0x81 && f.size() >= kMsg81Total) return std::int64_t{read_be32(&f[7])};
      return std::nullopt;
    case KeySource::kTime82:
      if (f[4] == 0x82 && f.size() >= kMsg82Total) {
        return ((std::int64_t{f[10]} * 60 + f[11]) * 60 + f[12]) * 1000;
      }
      return std::nullopt;
    case KeySource::kFirstType: return f[4] == first_type ? std::optional<std::int64_t>{0} : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ReplayItem> replay_schedule(std::vector<Frame> frames) {
  std::vector<ReplayItem> items;
  if (frames.empty()) return items;
  auto has = [&](std::uint8_t type, std::size_t total) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](const Frame& f) { return f[4] == type && f.size() >= total; });
  };
  const KeySource source = has(0x81, kMsg81Total)   ? KeySource::kTow81
                           : has(0x82, kMsg82Total) ? KeySource::kTime82
                                                    : KeySource::kFirstType;
  const std::uint8_t first_type = frames.front()[4];
  std::optional<std::int64_t> key_now;  // the time of the epoch that `key_at` belongs to
  std::int64_t key_at = 0;
  std::int64_t at = 0;
  std::array<bool, 256> seen{};  // types sent in the current epoch
  for (Frame& f : frames) {
    const std::optional<std::int64_t> key = frame_key(f, source, first_type);
    bool new_epoch = false;
    if (key && source != KeySource::kFirstType) {
      if (key_now && *key != *key_now) {
        const std::int64_t gap = *key - *key_now;
        // Where the frames between two timed epochs came once a second, the second epoch still
        // falls at its own time, never before them.
        at = std::max(at + kDefaultGapMs,
                      (gap > 0 && gap <= kLongestGapMs) ? key_at + gap : at + kDefaultGapMs);
        new_epoch = true;
      }
      if (!key_now || *key != *key_now) {
        key_now = key;
        key_at = at;
      }
    } else if (seen[f[4]]) {
      // A type that comes again before the next timed frame starts the next second.
      at += kDefaultGapMs;
      new_epoch = true;
    }
    if (new_epoch) seen.fill(false);
    seen[f[4]] = true;
    items.push_back({std::move(f), at});
  }
  return items;
}

}  // namespace qx::rxsim
