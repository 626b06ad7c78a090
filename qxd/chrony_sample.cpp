/*
 * Decides whether an epoch may give a time sample, and turns an accepted one into the bytes
 * chronyd reads. The conditions are tested in a fixed order and the first that fails is named. The
 * receiver's UTC is made an instant, its difference from the host clock is the offset, and both
 * offset and host time go into the record. The same host instant must be used for the offset and
 * the record.
 */
#include "chrony_sample.h"

#include <sys/time.h>

#include <cstring>

namespace qx::qxd {
namespace {

// The record as chronyd's C compiler lays it out on this host; only its offsets are used; the
// fields are written one by one.
struct SockLayout {
  timeval tv;
  double offset;
  int pulse;
  int leap;
  int pad;
  int magic;
};
static_assert(sizeof(SockLayout) == kSockSampleSize, "a host whose SOCK record is not 40 bytes");

// The size copied is that of T, so callers cast each value to its field's exact type.
template <typename T>
void put(SockRecord& record, std::size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

constexpr std::uint8_t kTimeFromReceiver = 0x01;  // 82 byte 13
constexpr std::uint8_t kNoUtcCorrection = 0x04;

}  // namespace

SockRecord encode_sock_sample(WallTime host, double offset_s) {
  using namespace std::chrono;
  const auto since = duration_cast<microseconds>(host.time_since_epoch()).count();
  auto sec = since / 1'000'000;
  auto usec = since % 1'000'000;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1
  // microsecond becomes sec -1, usec 999999.
  if (usec < 0) {
    usec += 1'000'000;
    sec -= 1;
  }
  SockRecord record{};
  put(record, offsetof(SockLayout, tv) + offsetof(timeval, tv_sec), static_cast<time_t>(sec));
  put(record, offsetof(SockLayout, tv) + offsetof(timeval, tv_usec), static_cast<suseconds_t>(usec));
  put(record, offsetof(SockLayout, offset), offset_s);
  put(record, offsetof(SockLayout, pulse), 0);
  put(record, offsetof(SockLayout, leap), 0);
  put(record, offsetof(SockLayout, pad), 0);
  put(record, offsetof(SockLayout, magic), static_cast<int>(kSockMagic));
  return record;
}

SampleRefusal sample_refusal(const EpochFacts& facts, bool paired,
                             std::span<const std::uint8_t> time_frame, bool measured) {
  // A rejected pairing takes the fix away too: it is said as what it is.
  if (!paired) return SampleRefusal::mispaired;
  if (facts.fix.kind != FixKind::fix_2d && facts.fix.kind != FixKind::fix_3d) {
    return SampleRefusal::no_fix;
  }
  // The length test must come first: it covers byte 5 here and byte 13 in the next two tests.
  if (time_frame.size() < 14 || time_frame[5] != 1) return SampleRefusal::not_utc;
  if ((time_frame[13] & kTimeFromReceiver) != 0) return SampleRefusal::receiver_clock;
  if ((time_frame[13] & kNoUtcCorrection) != 0) return SampleRefusal::no_utc_correction;
  if (!facts.utc) return SampleRefusal::no_date;
  if (facts.utc->second == 60) return SampleRefusal::leap_second;
  if (!measured) return SampleRefusal::no_point;
  return SampleRefusal::none;
}

std::optional<std::int64_t> receiver_utc_ms(const EpochFacts& facts) {
  if (!facts.utc) return std::nullopt;
  if (!facts.utc || facts.utc->second == 60) return std::nullopt;
  UtcFields u = *facts.utc;
  u.millisecond = 0;
  return unix_ms_from_fields(u);
}

double sample_offset_s(std::int64_t receiver_unix_ms, WallTime host) {
  using namespace std::chrono;
  // Subtracting as integers keeps the nanoseconds, which a double cannot hold at today's epoch
  // values. Receiver 1000 ms and host 1.25 s give -0.25.
  const auto host_ns = duration_cast<nanoseconds>(host.time_since_epoch()).count();
  return static_cast<double>(receiver_unix_ms * 1'000'000 - host_ns) * 1e-9;
}

}  // namespace qx::qxd
