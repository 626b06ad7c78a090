/*
 * Turns a list of visible satellites into ten channel records and, separately, into
 * dilution-of-precision figures. assign_channels cuts the list to the highest satellites, seats
 * them so that one already on a channel stays there, then fills in the reported values from the
 * fix stage and the elevation. Nothing is remembered between calls: continuity comes from the
 * Tracking passed in as `previous`. compute_dops sums a normal matrix over the satellite
 * directions, inverts it and reads the figures off its diagonal.
 */
#include "sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qx::rxsim {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// `strong` matters only once navigating: a weak satellite then stays at plain tracking, without
// the ephemeris bit.
std::uint8_t channel_state_for(FixStage stage, bool strong) {
  switch (stage) {
    case FixStage::kSkySearch: return kChannelSearch;
    case FixStage::kSearching: return kChannelBitSync;
    case FixStage::kEphemeris: return kChannelTrack;
    case FixStage::kNavigating:
      return strong ? static_cast<std::uint8_t>(kChannelTrack | kChannelEphemeris) : kChannelTrack;
  }
  return kChannelIdle;
}

// Inverts the symmetric positive n x n matrix m in place (Gauss-Jordan with pivoting).
template <std::size_t N>
bool invert(std::array<std::array<double, N>, N>& m) {
  // The row steps that reduce m to the identity are applied to inv as well, which so becomes the
  // inverse. On a false return m is left partly reduced.
  std::array<std::array<double, N>, N> inv{};
  for (std::size_t i = 0; i < N; ++i) inv[i][i] = 1.0;
  for (std::size_t col = 0; col < N; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < N; ++r) {
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    }
    // Satellites all at one elevation make the up and clock columns proportional, so a pivot falls
    // to about zero and there is no inverse.
    if (std::abs(m[pivot][col]) < 1e-12) return false;
    std::swap(m[pivot], m[col]);
    std::swap(inv[pivot], inv[col]);
    // Copied first, because the loop below overwrites m[col][col] with 1 on its way along the row.
    const double p = m[col][col];
    for (std::size_t c = 0; c < N; ++c) {
      m[col][c] /= p;
      inv[col][c] /= p;
    }
    for (std::size_t r = 0; r < N; ++r) {
      if (r == col) continue;
      const double f = m[r][col];
      for (std::size_t c = 0; c < N; ++c) {
        m[r][c] -= f * m[col][c];
        inv[r][c] -= f * inv[col][c];
      }
    }
  }
  m = inv;
  return true;
}

template <std::size_t N>
std::array<std::array<double, N>, N> normal_matrix(std::span<const VisibleSatellite> used,
                                                   bool with_up) {
  std::array<std::array<double, N>, N> q{};
  for (const VisibleSatellite& s : used) {
    const double el = s.elevation_deg * kRad, az = s.azimuth_deg * kRad;
    std::array<double, N> row{};
    row[0] = std::cos(el) * std::sin(az);
    row[1] = std::cos(el) * std::cos(az);
    if (with_up) row[2] = std::sin(el);
    // The clock term takes the last column in either size, so the 3 x 3 matrix is east, north,
    // clock and the 4 x 4 one has up at index 2.
    row[N - 1] = 1.0;
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t j = 0; j < N; ++j) q[i][j] += row[i] * row[j];
    }
  }
  return q;
}

}  // namespace

std::uint8_t signal_for_elevation(double elevation_deg) {
  return static_cast<std::uint8_t>(60 + std::lround(std::clamp(elevation_deg, 0.0, 90.0)));
}

std::uint8_t azimuth_units(double azimuth_deg) {
  const long units = std::lround(azimuth_deg / 1.4);
  if (units <= 255) return static_cast<std::uint8_t>(std::max(units, 0L));
  // Units of 256 and more don't fit the byte, so the nearer of 357 degrees (255) and north (0) is
  // taken: 358 gives 255, 359 gives 0.
  return azimuth_deg - 357.0 < 360.0 - azimuth_deg ? 255 : 0;
}

Tracking assign_channels(const Tracking& previous, std::span<const VisibleSatellite> visible,
                         FixStage stage, std::uint8_t min_signal, std::uint32_t almanac_flags) {
  std::vector<VisibleSatellite> chosen(visible.begin(), visible.end());
  std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) {
    return a.elevation_deg > b.elevation_deg;
  });
  if (chosen.size() > kChannelCount) chosen.resize(kChannelCount);

  Tracking t;
  t.almanac_flags = almanac_flags;
  // Counts the whole visible list, not just the ten satellites kept.
  t.sats_above_mask = static_cast<std::uint8_t>(std::min<std::size_t>(visible.size(), 255));
  std::array<const VisibleSatellite*, kChannelCount> slot{};
  std::vector<bool> placed(chosen.size(), false);
  // Returning satellites are seated first, over all channels, so that a newcomer can't take a
  // channel that a later one still holds.
  for (std::size_t ch = 0; ch < kChannelCount; ++ch) {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (!placed[i] && previous.channel[ch].prn == chosen[i].prn) {
        slot[ch] = &chosen[i];
        placed[i] = true;
      }
    }
  }
  // The rest fill the free channels from the highest down; channels left over keep the idle
  // defaults.
  std::size_t next = 0;
  for (std::size_t ch = 0; ch < kChannelCount; ++ch) {
    if (slot[ch] != nullptr) continue;
    while (next < chosen.size() && placed[next]) ++next;
    if (next == chosen.size()) break;
    slot[ch] = &chosen[next];
    placed[next] = true;
  }

  for (std::size_t ch = 0; ch < kChannelCount; ++ch) {
    const VisibleSatellite* s = slot[ch];
    if (s == nullptr) continue;
    ChannelState& c = t.channel[ch];
    const std::uint8_t signal = signal_for_elevation(s->elevation_deg);
    c.prn = static_cast<std::uint8_t>(s->prn);
    c.state = channel_state_for(stage, signal >= min_signal);
    c.signal = stage == FixStage::kSkySearch ? 0 : signal;
    c.elevation = static_cast<std::uint8_t>(std::lround(std::clamp(s->elevation_deg, 0.0, 90.0)));
    c.azimuth = azimuth_units(s->azimuth_deg);
    // Falls with height: 90 degrees gives 1, 60 gives 4 and the horizon gives 10.
    c.accuracy = static_cast<std::uint8_t>(1 + (90 - c.elevation) / 10);
    if (stage != FixStage::kSkySearch) ++t.sats_tracked;
  }
  return t;
}

Dops compute_dops(std::span<const VisibleSatellite> used, bool two_dimensional) {
  Dops d;
  if (two_dimensional) {
    // Three unknowns (east, north, clock) need three satellites; ok stays false on each early
    // return.
    if (used.size() < 3) return d;
    auto q = normal_matrix<3>(used, false);
    if (!invert(q)) return d;
    d.hdop = std::sqrt(std::max(0.0, q[0][0] + q[1][1]));
    d.pdop = d.hdop;
  } else {
    if (used.size() < 4) return d;
    auto q = normal_matrix<4>(used, true);
    if (!invert(q)) return d;
    d.hdop = std::sqrt(std::max(0.0, q[0][0] + q[1][1]));
    d.vdop = std::sqrt(std::max(0.0, q[2][2]));
    d.pdop = std::sqrt(std::max(0.0, q[0][0] + q[1][1] + q[2][2]));
  }
  d.ok = true;
  return d;
}

}  // namespace qx::rxsim
