// One time sample for chronyd's SOCK reference clock, and the rule for when an epoch gives one.
//
// The record is the one chronyd reads from its socket, in the host's byte order and with the
// host's C layout (40 bytes on x86-64): the host clock at the measurement point as a struct
// timeval, the offset (the receiver's UTC for that point minus that host time, seconds), the
// pulse flag (0: a full time sample), the leap indicator (0), padding, and the magic 0x534f434b.
//
// An epoch gives a sample only when every condition holds, so chronyd is never handed a wrong
// second: a sound 81/82 pairing (epoch_pairing.h); a 2D or 3D fix (the epoch's fix rule); an 82 that carries UTC
// (time kind 1) from the satellites (byte 13 bit 0 clear) with a UTC correction (bit 2 clear:
// after a cold start the receiver can give GPS time, 18 s off); a known date, not in a leap
// second; and a measured point (the start of the second's burst).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "epoch_facts.h"

namespace qx::qxd {

using WallTime = std::chrono::system_clock::time_point;

inline constexpr std::uint32_t kSockMagic = 0x534f434b;  // "SOCK"
inline constexpr std::size_t kSockSampleSize = 40;       // on LP64 hosts such as x86-64

using SockRecord = std::array<std::uint8_t, kSockSampleSize>;

// The record for host time `host` and `offset_s`.
SockRecord encode_sock_sample(WallTime host, double offset_s);

enum class SampleRefusal : std::uint8_t {
  none,               // a sample
  mispaired,          // the 81 and 82 are not of one second
  no_fix,             // no 2D or 3D fix
  not_utc,            // the 82 carries local time (or an unknown kind)
  receiver_clock,     // byte 13 bit 0: the time comes from the receiver's clock
  no_utc_correction,  // byte 13 bit 2: no UTC correction (GPS time)
  no_date,            // no date known, or not a real date
  leap_second,        // 23:59:60, which the host clock names as it likes: left to chronyd
  no_point,           // the start of the second's burst was not measured
};

// Why the epoch gives no sample (the first condition that fails), or none. `time_frame` is the
// epoch's whole 82 frame.
SampleRefusal sample_refusal(const EpochFacts& facts, bool paired,
                             std::span<const std::uint8_t> time_frame, bool measured);

// The receiver's UTC of the epoch (its facts' UTC, whole seconds) as an instant; none without
// a date or in a leap second.
std::optional<std::int64_t> receiver_utc_ms(const EpochFacts& facts);

// Receiver UTC minus host time, seconds.
double sample_offset_s(std::int64_t receiver_unix_ms, WallTime host);

}  // namespace qx::qxd
