/*
 * Checks that TrimUnicodeSpace removes Unicode white space from both ends only, and stops at other
 * characters and malformed bytes.
 */
#include "feed/text/trim.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(TrimUnicodeSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(TrimUnicodeSpace(" \t\r\n x y \n"), "x y");
  EXPECT_EQ(TrimUnicodeSpace("\u00A0\u3000x\u2029\u0085"), "x");
  EXPECT_EQ(TrimUnicodeSpace(" \u2003 "), "");
  EXPECT_EQ(TrimUnicodeSpace(""), "");
}

TEST(TrimUnicodeSpace, KeepsOtherCharactersAndInvalidBytes) {
  // U+200B has no White_Space property.
  EXPECT_EQ(TrimUnicodeSpace("\u200Bx\u200B"), "\u200Bx\u200B");
  EXPECT_EQ(TrimUnicodeSpace(" \xFF "), "\xFF");
  // As a code point A0 is a no-break space, but the bare byte is invalid UTF-8 and must stay.
  EXPECT_EQ(TrimUnicodeSpace("x\xA0"), "x\xA0");  // a lone continuation byte
  EXPECT_EQ(TrimUnicodeSpace("\xC2"), "\xC2");
}

}  // namespace
}  // namespace repowatch
