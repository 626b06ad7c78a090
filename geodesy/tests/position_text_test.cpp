/*
 * Checks the split, the texts and the parsing of positions through tables of cases. Angles go
 * through split_degrees into both the plain and the editor texts, and typed texts go through the
 * parse functions, where the value and the completeness flag are checked separately because an
 * incomplete scan still leaves a number behind. Damaged numbers are covered as well.
 */
#include "position_text.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(SplitDegrees, TextFormsTruncateAtEveryStep) {
  struct Case {
    const char* legend;
    double lat, lon;
    const char* lat_text;
    const char* lon_text;
  };
  // In the half-degree row the degrees are 0, so the letter alone carries the sign.
  const Case cases[] = {
      {"zero is north and east", 0.0, 0.0, "0000.00 N", "00000.00 E"},
      {"negative zero is still north and east", -0.0, -0.0, "0000.00 N", "00000.00 E"},
      {"half a degree south", -0.5, 0.5, "0030.00 S", "00030.00 E"},
      {"setup editor example", 37.752, -122.5, "3745.12 N", "12230.00 W"},
      {"no carry into minutes", 37.999999, 179.999999, "3759.99 N", "17959.99 E"},
      {"12.35 lies just below, so 20.99 minutes", 12.35, -12.35, "1220.99 N", "01220.99 W"},
      {"extremes", -90.0, -180.0, "9000.00 S", "18000.00 W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const DegMinHund s = split_degrees(c.lat, c.lon);
    EXPECT_EQ(latitude_text(s), c.lat_text);
    EXPECT_EQ(longitude_text(s), c.lon_text);
    EXPECT_EQ(latitude_editor_text(s), std::string(c.lat_text) + " ");
    EXPECT_EQ(longitude_editor_text(s), std::string(c.lon_text) + " ");
  }
}

// 33.5125 splits into 33, then 0.5125 x 60 = 30.75 gives 30, then 0.75 x 100 gives 75; the fields
// hold magnitudes without a sign.
TEST(SplitDegrees, Fields) {
  const DegMinHund s = split_degrees(-33.5125, 151.2);
  EXPECT_EQ(s.lat_hemisphere, 'S');
  EXPECT_EQ(s.lat_degrees, 33);
  EXPECT_EQ(s.lat_minutes, 30);
  EXPECT_EQ(s.lat_hundredths, 75);
  EXPECT_EQ(s.lon_hemisphere, 'E');
  EXPECT_EQ(s.lon_degrees, 151);
  EXPECT_EQ(s.lon_minutes, 11);
  EXPECT_EQ(s.lon_hundredths, 99);  // 151.2 lies just below: 11.99999 minutes
}

// The cast to int16 is undefined for values out of range, so the split has to saturate 1e300 and
// turn NaN into 0 before it.
TEST(SplitDegrees, DamagedValuesNeverOverflow) {
  const DegMinHund s = split_degrees(1e300, std::nan(""));
  EXPECT_EQ(s.lat_degrees, 32767);
  EXPECT_EQ(s.lon_degrees, 0);
}

TEST(ParsePosition, ScansLikeTheEditor) {
  struct Case {
    const char* legend;
    bool latitude;
    const char* text;
    double degrees;
    bool complete;
  };
  // Incomplete rows show where the scan stops. "3745 12 N" fails at the missing point after two
  // numbers, leaving 37 + 45 / 60 = 37.75; "3745.12" reads all three numbers but finds no letter.
  const Case cases[] = {
      {"3745.12 N", true, "3745.12 N", 37.752, true},
      {"hundredths read as typed: 3745.1 is 0.01 minute", true, "3745.1 N", 37.0 + 45.01 / 60.0, true},
      {"editor's trailing blank", true, "3745.12 N ", 37.752, true},
      {"south negates", true, "0030.00 S", -0.5, true},
      {"lower-case s negates", true, "0030.00 s", -0.5, true},
      {"other letter stays positive", true, "0030.00 X", 0.5, true},
      {"west negates longitude", false, "12230.00 W", -122.5, true},
      {"lower-case w", false, "12230.00 w", -122.5, true},
      {"east", false, "00030.00 E", 0.5, true},
      {"S does not negate a longitude", false, "00030.00 S", 0.5, true},
      {"no white space before the letter", true, "3745.12N", 37.752, true},
      {"numbers are not range-checked", true, "9999.99 N", 99.0 + 99.99 / 60.0, true},
      {"missing letter", true, "3745.12", 37.752, false},
      {"missing point", true, "3745 12 N", 37.75, false},
      {"empty", true, "", 0.0, false},
      {"letters only", false, "abc", 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const ParsedAngle p = c.latitude ? parse_latitude(c.text) : parse_longitude(c.text);
    // The parser adds minutes and hundredths separately while some expected values combine them
    // first, so the last bits may differ.
    EXPECT_NEAR(p.degrees, c.degrees, 1e-12);
    EXPECT_EQ(p.complete, c.complete);
  }
}

}  // namespace
}  // namespace qx
