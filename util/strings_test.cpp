/*
 * Checks trimming at both ends and case folding, including bytes that resemble white space but
 * must stay: U+200B, the euro sign and a lone 0xC2.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(StringsTest, TrimUnicodeSpace) {
  // Some literals are split because a hex escape would otherwise take a following a, b or c as
  // another digit.
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {" \t\r\n x y \n", "x y"},
      {"\xc2\xa0"
       "a"
       "\xe3\x80\x80",
       "a"},
      {"\xe2\x80\x83"
       "b"
       "\xe2\x80\xa8",
       "b"},
      {"\xe2\x80\x8b"
       "c",
       "\xe2\x80\x8b"
       "c"},  // zero-width space is not white space
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"\xc2", "\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimUnicodeSpace(c.in), c.want) << c.in;
}

TEST(StringsTest, CaseHelpers) {
  EXPECT_EQ(LowerAscii("PubDate-Ä"), "pubdate-Ä");
  EXPECT_TRUE(EqualsIgnoreCase("Feed", "fEED"));
  EXPECT_FALSE(EqualsIgnoreCase("feed", "feeds"));
}

}  // namespace
}  // namespace repowatch
