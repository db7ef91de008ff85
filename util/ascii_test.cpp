/*
 * Pins the edges of the ASCII helpers: digits just inside and outside a base, and bytes next to or
 * beyond the ranges.
 */
#include "util/ascii.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(Ascii, DigitValueByBase) {
  struct Case {
    char c;
    int base;
    int value;
  };
  // '/' and ':' are the direct neighbours of '0' and '9', so an off-by-one range check would show
  // here.
  for (const Case& c :
       {Case{'0', 2, 0}, Case{'1', 2, 1}, Case{'2', 2, -1}, Case{'7', 8, 7}, Case{'8', 8, -1},
        Case{'9', 10, 9}, Case{'a', 10, -1}, Case{'a', 16, 10}, Case{'F', 16, 15},
        Case{'g', 16, -1}, Case{'G', 16, -1}, Case{'z', 36, 35}, Case{'_', 16, -1},
        Case{'\xC3', 16, -1}, Case{'/', 10, -1}, Case{':', 10, -1}}) {
    EXPECT_EQ(DigitValue(c.c, c.base), c.value) << c.c << " base " << c.base;
  }
}

TEST(Ascii, ClassesHoldNoByteAbove127) {
  // The counter is an int because an 8-bit one could never exceed 0xFF. Where char is signed,
  // these bytes become -128 to -1.
  for (int i = 0x80; i <= 0xFF; ++i) {
    const char c = static_cast<char>(i);
    EXPECT_FALSE(IsAsciiAlnum(c) || IsAsciiWhitespace(c) || IsAsciiHexDigit(c) ||
                 IsUrlUnreserved(c) || IsUrlSubDelimiter(c))
        << i;
    EXPECT_EQ(ToLowerAscii(c), c);
  }
  EXPECT_TRUE(IsAsciiWhitespace('\f'));
  EXPECT_FALSE(IsAsciiWhitespace('\v'));
  EXPECT_EQ(ToLowerAscii('Q'), 'q');
  // '[' directly follows 'Z'; shifting it by 32 as well would give '{'.
  EXPECT_EQ(ToLowerAscii('['), '[');
}

}  // namespace
}  // namespace repowatch
