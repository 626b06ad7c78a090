// The value rules of the dialogs, as pure functions: how a typed text becomes a number, how an
// integer answer is checked against its question's range, the message sub-type rule, and the
// date rollover that turns the local clock plus the UTC offset into the receiver's UTC time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "clock.h"

namespace qx::cdu {

// The text typed at a numeric prompt (digits, '+', '-', '.') read as a "%lf" conversion would:
// an optional sign, digits with an optional point; anything after the number is ignored.
// No number at the start (an empty entry, "-", ".") gives 0.0.
double number_from_text(std::string_view text);

// An integer answer: the number truncated toward zero, accepted when lo <= it <= hi. The test is
// made before any narrowing to 8, 16 or 32 bits, so 65543 or 4294967306 never wrap into a range.
std::optional<std::int64_t> integer_answer(double value, std::int64_t lo, std::int64_t hi);

// A real answer (latitude, longitude, altitudes, ECEF) is used as typed: lo <= value <= hi.
bool real_answer_in(double value, double lo, double hi);

// The decimal number at the start of the time dialog's first answer (letters and digits), or
// nothing when it starts with no digit. Saturates instead of overflowing.
std::optional<std::int64_t> leading_decimal(std::string_view text);

// The sub-type rule of the message request: never negative, at most one byte; for message 81
// bit 7 clear and a velocity units field (bits 0-3) of at most 4; for the others 0..2.
bool sub_type_valid(int requested_type, std::int64_t sub_type);

// Days per month, January first. February has 28 days in every year.
inline constexpr int kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct UtcTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// The local clock plus `utc_offset` hours (UTC - local, -24..24). An hour past 23 moves one day
// forward (into the next month after the month's days, into January after December); an hour
// below 0 moves one day back the same way (to the last day of the month before, to 31 December).
UtcTime utc_from_local(const LocalTime& local, int utc_offset);

}  // namespace qx::cdu
