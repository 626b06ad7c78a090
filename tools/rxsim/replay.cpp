#include "replay.h"

#include <algorithm>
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
  std::optional<std::int64_t> current;
  std::int64_t at = 0;
  bool first_epoch = true;
  for (Frame& f : frames) {
    const std::optional<std::int64_t> key = frame_key(f, source, first_type);
    if (key) {
      if (source == KeySource::kFirstType) {
        if (!first_epoch) at += kDefaultGapMs;
        first_epoch = false;
      } else if (!current) {
        current = key;
      } else if (*key != *current) {
        const std::int64_t gap = *key - *current;
        at += (gap > 0 && gap <= kLongestGapMs) ? gap : kDefaultGapMs;
        current = key;
      }
    }
    items.push_back({std::move(f), at});
  }
  return items;
}

}  // namespace qx::rxsim
