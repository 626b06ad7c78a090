// Fast writers for the printf conversions of the conversion tables ("%5ld", "%02d", "%02x",
// "%8.1lf", "%10.5lf" ...). Each writes exactly the text snprintf writes for the same value and
// returns the end of what it wrote. Widths are at most 16; the caller provides 32 bytes of room
// from `out`, some of which may be written beyond the returned end (and are then overwritten).
//
// The fixed-point items come from integers on the wire scaled by a power of ten (tow x 0.001,
// latitude x 1e-7 ...). Their digits are taken from the integer; only where the dropped digits
// are exactly half a unit (a decimal tie) does the printed digit depend on the binary value of the
// product, and there the product is computed as the conversion does and printed by to_chars.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace qx::rawconv {

namespace detail {

// "00" .. "99".
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

inline void put_pair(char* out, unsigned value) { std::memcpy(out, &kDigitPairs[2 * value], 2); }

}  // namespace detail

// "%*ld" / "%*d" with the given minimum width, padded with spaces on the left.
char* put_int(char* out, std::int64_t value, int width);

// "%02d" for 0..255 (two digits at least, three above 99).
inline char* put_02d(char* out, unsigned value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
  }
  detail::put_pair(out, value);
  return out + 2;
}

// "%02x" for 0..255.
inline char* put_02x(char* out, unsigned value) {
  constexpr char kHex[] = "0123456789abcdef";
  out[0] = kHex[(value >> 4) & 0xF];
  out[1] = kHex[value & 0xF];
  return out + 2;
}

// "%03d" for 0..999.
inline char* put_03d(char* out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 100);
  detail::put_pair(out + 1, value % 100);
  return out + 3;
}

// "%*.*f" of `count` x 10^-ScaleDigits, with Decimals <= ScaleDigits <= 9, the product computed
// in double as count * multiplier (multiplier being the double nearest 10^-ScaleDigits). Built for
// the items of the tables: <3, 1> (tow), <7, 5> (degrees), <1, 1> (speed), <2, 1> (heading).
template <int ScaleDigits, int Decimals>
char* put_scaled(char* out, std::int64_t count, double multiplier, int width);

// The same conversion done by std::to_chars on the double value, padded to the width.
char* put_fixed(char* out, double value, int decimals, int width);

}  // namespace qx::rawconv
