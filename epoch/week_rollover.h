// The week rollover of the receiver's date. Receivers of this age count GPS weeks in 10 bits, so
// after each rollover (1999-08-22, 2019-04-07, ...) their 82 date falls back 1024 weeks (19.6
// years; the time of day stays right). A date before a floor known to be in the past is moved
// forward by whole 1024-week steps until it is not (gpstime's after_week_rollover).
//
// Live, the floor is the program's build date. For files there is no floor unless the user gives
// one (--week-floor DATE): a log may be old.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "epoch_facts.h"

namespace qx {

// Moves facts.utc forward while it is before `floor_unix_ms`. True when it moved. A leap second
// (second 60) stays the leap second of the moved date.
bool apply_week_floor(EpochFacts& facts, std::int64_t floor_unix_ms);
// The same for UTC fields alone.
UtcFields after_week_floor(const UtcFields& utc, std::int64_t floor_unix_ms);

// "YYYY-MM-DD" (a real date, years 1980..9999) as the instant of its UTC midnight; else none.
std::optional<std::int64_t> parse_week_floor(std::string_view date);

}  // namespace qx
