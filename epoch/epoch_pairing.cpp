#include "epoch_pairing.h"

namespace qx {

namespace {

constexpr std::int32_t kDay = 86400;

}  // namespace

std::optional<std::int32_t> pairing_offset(const Epoch& epoch) {
  if (epoch.time_kind != 1 && epoch.time_kind != 2) return std::nullopt;
  // The time of week to the nearest second, the 82's second of the day, both taken mod a day.
  const std::int64_t fix_second = (std::int64_t{epoch.tow} + 500) / 1000;
  std::int64_t d = (fix_second - epoch.tod) % kDay;
  if (d < 0) d += kDay;
  return static_cast<std::int32_t>(d);
}

bool PairingCheck::check(const Epoch& epoch) {
  const std::optional<std::int32_t> d = pairing_offset(epoch);
  if (!d) return true;
  if (run_ > 0 && *d == run_d_) {
    ++run_;
  } else {
    run_d_ = *d;
    run_ = 1;
  }
  if (!offset_) {
    if (run_ >= kFirstRun) offset_ = run_d_;
    return true;
  }
  if (*d != *offset_ && run_ >= kChangeRun) offset_ = *d;
  return *d == *offset_;
}

EpochFacts checked_facts(PairingCheck& check, const Epoch& epoch) {
  EpochFacts facts = epoch_facts(epoch);
  if (!check.check(epoch)) drop_fix(facts);
  return facts;
}

}  // namespace qx
