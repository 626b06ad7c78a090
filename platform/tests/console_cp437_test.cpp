/*
 * Pins down the tables that translate between code page 437, Unicode and UTF-8, and the PC key
 * codes given to characters. The character map is checked as a whole for uniqueness and for the
 * way back, then against known glyphs, so that a consistent but shifted table fails too.
 */
#include <gtest/gtest.h>

#include <set>

#include "cp437.h"
#include "pc_keys.h"

namespace qx {
namespace {

TEST(Cp437, EveryCodeHasItsOwnCharacterAndMapsBack) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shows as a space, which 0x20 already maps to, and would fail the
  // uniqueness check.
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = cp437_to_unicode(static_cast<std::uint8_t>(code));
    SCOPED_TRACE(code);
    EXPECT_GE(ch, 0x20u);  // nothing that a terminal would act on
    EXPECT_TRUE(seen.insert(ch).second);
    EXPECT_EQ(unicode_to_cp437(ch), code);
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, KnownCharacters) {
  struct Row {
    std::uint8_t code;
    char32_t ch;
  };
  for (Row row : {Row{0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBB, U'\u2557'}, {0xBA, U'\u2551'},
                  {0xDA, U'\u250C'}, {0xC4, U'\u2500'}, {0xB3, U'\u2502'}, {0xC5, U'\u253C'},
                  {0xDB, U'\u2588'}, {0xB0, U'\u2591'}, {0xB2, U'\u2593'}, {0xF8, U'\u00B0'},
                  {0x18, U'\u2191'}, {0x1A, U'\u2192'}, {0x81, U'\u00FC'}, {0xE1, U'\u00DF'},
                  {'A', U'A'}, {0x7F, U'\u2302'}, {0x01, U'\u263A'}, {0x0F, U'\u263C'},
                  {0x1F, U'\u25BC'}, {0xB1, U'\u2592'}, {0xDC, U'\u2584'}, {0xDF, U'\u2580'},
                  {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}}) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(cp437_to_unicode(row.code), row.ch);
  }
}

TEST(Cp437, TypedTextNeverBecomesAControlCode) {
  EXPECT_EQ(unicode_to_cp437(U'\u2192', false), std::nullopt);  // the glyph of 0x1A
  EXPECT_EQ(unicode_to_cp437(U'\u00E9', false), 0x82);
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), std::nullopt);  // no euro sign in 437
}

TEST(Cp437, Utf8BothWays) {
  const std::string cp = "\xC9\xCD\xBB 25\xF8 \x81";
  const std::string utf8 = cp437_to_utf8(cp);
  EXPECT_EQ(utf8, "\u2554\u2550\u2557 25\u00B0 \u00FC");
  EXPECT_EQ(utf8_to_cp437(utf8), cp);
  // One question mark each for the euro sign, the stray byte 0xFF and the cut-off sequence at the
  // end. The literal is split because the c after \xFF would be read as another hex digit.
  EXPECT_EQ(utf8_to_cp437("a\u20ACb\xFF" "c\xE2\x94"), "a?b?c?");
}

TEST(PcKeys, CharactersGetThePcKeyCodes) {
  struct Row {
    std::uint8_t ch;
    std::uint16_t code;
  };
  // Both cases of a letter share the scan code: 0x1E61 and 0x1E41 differ only in the low byte.
  // Control characters take the key of their letter, so 0x03 has the scan code of C, 0x2E.
  for (Row row : {Row{'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'1', 0x0231}, {'6', 0x0736},
                  {'0', 0x0B30}, {' ', 0x3920}, {'.', 0x342E}, {'-', 0x0C2D}, {'+', 0x0D2B},
                  {'\r', 0x1C0D}, {0x1B, 0x011B}, {'\t', 0x0F09}, {0x08, 0x0E08},
                  {0x7F, 0x0E08}, {0x03, 0x2E03}, {0x1A, 0x2C1A}, {0x82, 0x0082}}) {
    SCOPED_TRACE(row.ch);
    EXPECT_EQ(pc_key_for_char(row.ch), row.code);
  }
  // Alt codes have no character byte, so the case of the letter makes no difference.
  EXPECT_EQ(pc_alt_key_for_char('n'), 0x3100);
  EXPECT_EQ(pc_alt_key_for_char('N'), 0x3100);
  EXPECT_EQ(pc_alt_key_for_char('x'), 0x2D00);
  EXPECT_EQ(pc_alt_key_for_char('1'), 0x7800);
  EXPECT_EQ(pc_alt_key_for_char('0'), 0x8100);
  EXPECT_EQ(pc_alt_key_for_char('!'), 0);
  EXPECT_EQ(pc_alt_key_for_char(0xE9), 0);  // a CP437 letter is not a key of its own
}

}  // namespace
}  // namespace qx
