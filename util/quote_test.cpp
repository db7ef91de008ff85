/*
 * Compares Quote with exact literals: bytes that form no valid UTF-8, such as the cut E2 82, are
 * escaped one by one, while a valid unprintable character, such as C2 A0, gets a single code point
 * escape.
 */
#include "util/quote.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(QuoteTest, Cases) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", "\"\""},
      {"yes", "\"yes\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\there\nnl\r", "\"tab\\there\\nnl\\r\""},
      {std::string("nul\0x", 5), "\"nul\\x00x\""},
      {"\x7f", "\"\\x7f\""},
      {"中文 ok", "\"中文 ok\""},
      {"\xff\xfe", "\"\\xff\\xfe\""},
      {"\xc2\xa0", "\"\\u00a0\""},
      {"\xe2\x80\xa8", "\"\\u2028\""},
      {"\xf3\xb0\x80\x80", "\"\\U000f0000\""},
      {"\xe2\x82", "\"\\xe2\\x82\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace repowatch
