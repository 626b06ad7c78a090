// Code page 437, the PC's character set, against Unicode: every one of the 256 codes has a
// printable Unicode character (0x00 and 0xFF show as blanks, 0x01-0x1F and 0x7F as the PC's
// glyphs), and the way back for typed or test text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

char32_t cp437_to_unicode(std::uint8_t code);

// The code for a Unicode character, if code page 437 has it. Printable ASCII maps to itself;
// the PC glyphs of 0x01-0x1F and 0x7F are found only when `glyphs` is true (typed text must not
// turn into control codes).
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch, bool glyphs = true);

void append_utf8(std::string& out, char32_t ch);
std::string cp437_to_utf8(std::string_view cp437);
// Characters without a code become '?'; malformed UTF-8 bytes too.
std::string utf8_to_cp437(std::string_view utf8);

// Decodes one UTF-8 character from the front of `text`, removing it; U+FFFD for a bad byte.
char32_t pop_utf8(std::string_view& text);

}  // namespace qx
