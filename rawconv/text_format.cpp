#include "text_format.h"

#include <array>
#include <charconv>
#include <cstring>

namespace qx::rawconv {

namespace {

constexpr std::array<std::uint64_t, 10> kPow10 = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// "00" .. "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

// Right-aligns the `length` bytes at `text` in a field of `width`.
char* pad_left(char* out, const char* text, int length, int width) {
  if (length < width) {
    std::memset(out, ' ', static_cast<std::size_t>(width - length));
    out += width - length;
  }
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return out + length;
}

// Exactly `digits` decimal digits of value (value < 10^digits), with leading zeros.
void digits_fixed(char* out, std::uint64_t value, int digits) {
  for (int i = digits; i >= 2; i -= 2) {
    std::memcpy(out + i - 2, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (digits % 2 != 0) out[0] = static_cast<char>('0' + value);
}

}  // namespace

char* put_int(char* out, std::int64_t value, int width) {
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return pad_left(out, text, static_cast<int>(result.ptr - text), width);
}

char* put_02d(char* out, unsigned value) {
  if (value >= 100) {
    out[0] = static_cast<char>('0' + value / 100);
    ++out;
    value %= 100;
  }
  std::memcpy(out, &kDigitPairs[2 * value], 2);
  return out + 2;
}

char* put_02x(char* out, unsigned value) {
  out[0] = kHexDigits[(value >> 4) & 0xF];
  out[1] = kHexDigits[value & 0xF];
  return out + 2;
}

char* put_03d(char* out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 100);
  std::memcpy(out + 1, &kDigitPairs[2 * (value % 100)], 2);
  return out + 3;
}

char* put_scaled(char* out, std::int64_t count, double multiplier, int scale_digits, int decimals,
                 int width) {
  const std::uint64_t magnitude = count < 0 ? 0 - static_cast<std::uint64_t>(count)
                                            : static_cast<std::uint64_t>(count);
  const std::uint64_t drop = kPow10[static_cast<std::size_t>(scale_digits - decimals)];
  if (drop > 1 && magnitude % drop == drop / 2) {
    return put_fixed(out, static_cast<double>(count) * multiplier, decimals, width);
  }
  // Far from a tie the double product rounds like the exact decimal, half a unit up or down.
  const std::uint64_t units = (magnitude + drop / 2) / drop;
  const std::uint64_t unit = kPow10[static_cast<std::size_t>(decimals)];
  char text[32];
  char* p = text;
  if (count < 0) *p++ = '-';  // also "-0.0" for a negative value that rounds to zero
  const std::to_chars_result whole = std::to_chars(p, text + sizeof text, units / unit);
  p = whole.ptr;
  if (decimals > 0) {
    *p++ = '.';
    digits_fixed(p, units % unit, decimals);
    p += decimals;
  }
  return pad_left(out, text, static_cast<int>(p - text), width);
}

char* put_fixed(char* out, double value, int decimals, int width) {
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return pad_left(out, text, static_cast<int>(result.ptr - text), width);
}

}  // namespace qx::rawconv
