#include "text_format.h"

#include <charconv>

namespace qx::rawconv {

namespace {

// 10^0 .. 10^19.
constexpr std::array<std::uint64_t, 20> kPow10 = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

int count_digits(std::uint64_t value) {
  std::size_t digits = 1;
  while (digits < kPow10.size() && value >= kPow10[digits]) ++digits;
  return static_cast<int>(digits);
}

// The digits of value, ending at `end`; exactly `digits` of them (leading zeros if needed).
// The items' integers are 32-bit at most: their digits come cheaper in 32-bit arithmetic.
template <typename Unsigned>
void digits_backwards(char* end, Unsigned value, int digits) {
  for (; digits >= 2; digits -= 2) {
    end -= 2;
    detail::put_pair(end, static_cast<unsigned>(value % 100));
    value /= 100;
  }
  if (digits == 1) end[-1] = static_cast<char>('0' + value % 10);
}

std::uint64_t magnitude_of(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Spaces in front of a text of `length` in a field of `width` (at most 16); returns where the text
// starts. Sixteen spaces are stored at once: those beyond the padding are overwritten by the text
// and the items after it, within the room the caller provides.
char* pad(char* out, int length, int width) {
  if (length >= width) return out;
  std::memcpy(out, "                ", 16);
  return out + (width - length);
}

}  // namespace

char* put_int(char* out, std::int64_t value, int width) {
  const std::uint64_t magnitude = magnitude_of(value);
  if (magnitude <= UINT32_MAX) {
    const int digits = count_digits(magnitude);
    const bool negative = value < 0;
    out = pad(out, digits + negative, width);
    if (negative) *out++ = '-';
    digits_backwards(out + digits, static_cast<std::uint32_t>(magnitude), digits);
    return out + digits;
  }
  const int digits = count_digits(magnitude);
  const bool negative = value < 0;
  out = pad(out, digits + negative, width);
  if (negative) *out++ = '-';
  digits_backwards(out + digits, magnitude, digits);
  return out + digits;
}

template <int ScaleDigits, int Decimals>
char* put_scaled(char* out, std::int64_t count, double multiplier, int width) {
  static_assert(0 <= Decimals && Decimals <= ScaleDigits && ScaleDigits <= 9);
  constexpr std::uint64_t kDrop = kPow10[ScaleDigits - Decimals];
  constexpr std::uint64_t kUnit = kPow10[Decimals];
  const std::uint64_t magnitude = magnitude_of(count);
  if (kDrop > 1 && magnitude % kDrop == kDrop / 2) {
    return put_fixed(out, static_cast<double>(count) * multiplier, Decimals, width);
  }
  // Far from a tie the double product rounds like the exact decimal, half a unit up or down.
  const std::uint64_t units = (magnitude + kDrop / 2) / kDrop;
  const std::uint64_t whole = units / kUnit;
  const int whole_digits = count_digits(whole);
  const bool negative = count < 0;  // also "-0.0" for a negative value that rounds to zero
  const int length = negative + whole_digits + (Decimals > 0 ? 1 + Decimals : 0);
  out = pad(out, length, width);
  if (negative) *out++ = '-';
  digits_backwards(out + whole_digits, whole, whole_digits);
  out += whole_digits;
  if constexpr (Decimals > 0) {
    *out++ = '.';
    digits_backwards(out + Decimals, units % kUnit, Decimals);
    out += Decimals;
  }
  return out;
}

template char* put_scaled<3, 1>(char*, std::int64_t, double, int);
template char* put_scaled<7, 5>(char*, std::int64_t, double, int);
template char* put_scaled<1, 1>(char*, std::int64_t, double, int);
template char* put_scaled<2, 1>(char*, std::int64_t, double, int);

char* put_fixed(char* out, double value, int decimals, int width) {
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  const int length = static_cast<int>(result.ptr - text);
  out = pad(out, length, width);
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return out + length;
}

}  // namespace qx::rawconv
