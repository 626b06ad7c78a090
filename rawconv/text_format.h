// Fast writers for the printf conversions of the conversion tables ("%5ld", "%02d", "%02x",
// "%8.1lf", "%10.5lf" ...). Each writes exactly the text snprintf writes for the same value and
// returns the end of what it wrote; the caller provides the room (at most 24 bytes per item).
//
// The fixed-point items come from integers on the wire scaled by a power of ten (tow x 0.001,
// latitude x 1e-7 ...). Their digits are taken from the integer; only where the dropped digits
// are exactly half a unit (a decimal tie) does the printed digit depend on the binary value of the
// product, and there the product is computed as the conversion does and printed by to_chars.
#pragma once

#include <cstdint>

namespace qx::rawconv {

// "%*ld" / "%*d" with the given minimum width, padded with spaces on the left.
char* put_int(char* out, std::int64_t value, int width);

// "%02d" for 0..255 (two digits at least, three above 99).
char* put_02d(char* out, unsigned value);

// "%02x" for 0..255.
char* put_02x(char* out, unsigned value);

// "%03d" for 0..999.
char* put_03d(char* out, unsigned value);

// "%*.*f" of `count` x 10^-scale_digits, with `decimals` <= scale_digits, the product computed in
// double as count * multiplier (multiplier being the double nearest 10^-scale_digits).
char* put_scaled(char* out, std::int64_t count, double multiplier, int scale_digits, int decimals,
                 int width);

// The same conversion done by std::to_chars on the double value, padded to the width.
char* put_fixed(char* out, double value, int decimals, int width);

}  // namespace qx::rawconv
