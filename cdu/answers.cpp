/*
 * Turns what the operator typed into values a command can carry. A typed number becomes a double
 * first, and integer_answer or real_answer_in then tests it against the range of its question; an
 * empty optional or false tells the caller to refuse the answer. leading_decimal does the same for
 * text that may hold letters, and utc_from_local builds the date and time. No function keeps
 * state.
 */
#include "answers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qx::cdu {

double number_from_text(std::string_view text) {
  // A leading '+' is the "%lf" sign that from_chars does not take; a second sign is no number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0.0;
  }
  double value = 0.0;
  // The fixed format leaves an exponent unread, so "5e3" gives 5.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc{} || end == text.data()) return 0.0;
  return value;
}

std::optional<std::int64_t> integer_answer(double value, std::int64_t lo, std::int64_t hi) {
  if (std::isnan(value)) return std::nullopt;
  // Truncation comes before the range test: 37.9 counts as 37, and -0.5 becomes 0, which a range
  // starting at 0 accepts.
  const double whole = std::trunc(value);
  // Outside +-2^62 nothing converts safely; every question's range lies far inside it.
  constexpr double kLimit = 4611686018427387904.0;
  if (whole <= -kLimit || whole >= kLimit) return std::nullopt;
  if (whole < static_cast<double>(lo) || whole > static_cast<double>(hi)) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

bool real_answer_in(double value, double lo, double hi) { return value >= lo && value <= hi; }

std::optional<std::int64_t> leading_decimal(std::string_view text) {
  constexpr std::int64_t kCap = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Capping at each digit also keeps the next multiplication by 10 far inside 64 bits.
    if (value > kCap) value = kCap;  // far outside every range: stays refused
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool sub_type_valid(int requested_type, std::int64_t sub_type) {
  if (sub_type < 0 || sub_type > 255) return false;
  // Bits 4-6 are free here: 0x74 (116) passes, 0x05 fails on the units field and 0x84 (132) on bit
  // 7.
  if (requested_type == 0x81) return (sub_type & 0x80) == 0 && (sub_type & 0x0F) <= 4;
  return sub_type <= 2;
}

UtcTime utc_from_local(const LocalTime& local, int utc_offset) {
  // With an offset of -24..24 the hour lands in -24..47, so one day's correction is enough. 30
  // April 22:00 plus 3 gives hour 25, then 1:00 on day 31, which becomes 1 May.
  UtcTime t{local.year,   local.month, local.day, local.hour + utc_offset,
            local.minute, local.second};
  const auto days_of = [](int month) {
    return month >= 1 && month <= 12 ? kDaysPerMonth[month - 1] : 31;
  };
  if (t.hour > 23) {
    t.hour -= 24;
    ++t.day;
    if (t.day > days_of(t.month)) {
      t.day -= days_of(t.month);
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  } else if (t.hour < 0) {
    t.hour += 24;
    if (--t.day < 1) {
      if (--t.month < 1) {
        t.month = 12;
        --t.year;
      }
      // Looked up after the month has stepped back, so 1 May goes to 30 April.
      t.day = days_of(t.month);
    }
  }
  return t;
}

}  // namespace qx::cdu
