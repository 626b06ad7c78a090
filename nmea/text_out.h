// A small writer of text into a buffer the caller sized, for the export formats' fields: whole
// numbers with a minimum of digits ("%02u"), fixed decimals of a double ("%.2f", by
// std::to_chars, which is defined to give printf's text), hundredths as "%u.%02u". Faster than
// snprintf because nothing is parsed at run time; the tests compare it with snprintf.
#pragma once

#include <charconv>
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

  // "%0*u": at least `digits` digits, zeros in front.
  TextOut& uint(std::uint64_t value, int digits = 1) {
    char text[20];
    char* p = text + sizeof text;
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
      --digits;
    } while (value != 0);
    for (; digits > 0; --digits) *--p = '0';
    return put(std::string_view(p, static_cast<std::size_t>(text + sizeof text - p)));
  }

  // "%.*f" of the value; no padding. The fields' values have at most 12 digits before the
  // point; one that does not fit in 40 characters is left out rather than cut.
  TextOut& fixed(double value, int decimals) {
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
