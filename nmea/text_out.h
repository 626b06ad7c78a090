// A small writer of text into a buffer the caller sized, for the export formats' fields: whole
// numbers with a minimum of digits ("%02u"), fixed decimals of a double ("%.2f"), hundredths as
// "%u.%02u". Faster than snprintf because nothing is parsed at run time; the tests compare it
// with snprintf.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <string_view>

namespace qx::nmea {

class TextOut {
 public:
  explicit TextOut(char* at) : at_(at) {}

  char* end() const { return at_; }

  TextOut& put(char c) {
    *at_++ = c;
    return *this;
  }
  TextOut& put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
  }
  // A literal: its length is known here, so the copy is a few moves.
  template <std::size_t N>
  TextOut& put(const char (&text)[N]) {
    std::memcpy(at_, text, N - 1);
    at_ += N - 1;
    return *this;
  }

  // "%0*u": at least `digits` digits, zeros in front. Written in place, back to front.
  TextOut& uint(std::uint64_t value, int digits = 1) {
    int length = 1;
    for (std::uint64_t rest = value / 10; rest != 0; rest /= 10) ++length;
    if (digits > length) length = digits;
    at_ += length;
    char* p = at_;
    for (int i = 0; i < length; ++i) {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    return *this;
  }

  // "%.*f" of the value (decimals 0..7); no padding. Far from a decimal tie the rounded digits
  // come from an integer; near one (and for very large values) std::to_chars, which is defined to
  // give printf's text, decides. A value that does not fit in kMaxFixed characters is left out
  // rather than cut (the fields' values have at most 12 digits before the point).
  TextOut& fixed(double value, int decimals) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const double scaled = std::fabs(value) * kScale[decimals];
    if (scaled < 1e12) {
      const double whole = std::floor(scaled);
      const double fraction = scaled - whole;
      // The product's rounding error is below 1e-4 of a unit up to 1e12: only a fraction
      // this close to one half could round the other way than the exact binary value does.
      if (std::fabs(fraction - 0.5) > 1e-3) {
        std::uint64_t units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
        if (std::signbit(value)) put('-');
        std::uint64_t scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        uint(units / scale);
        if (decimals > 0) put('.').uint(units % scale, decimals);
        return *this;
      }
    }
    const std::to_chars_result r =
        std::to_chars(at_, at_ + kMaxFixed, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc{}) at_ = r.ptr;
    return *this;
  }

  static constexpr int kMaxFixed = 40;

  // A number kept in hundredths (DOPs) as "%u.%02u".
  TextOut& hundredths(unsigned value) { return uint(value / 100).put('.').uint(value % 100, 2); }

 private:
  char* at_;
};

}  // namespace qx::nmea
