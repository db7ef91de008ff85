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

TEST(Utf8Test, RejectsOverlongAndSurrogates) {
  int length;
  EXPECT_EQ(DecodeUtf8("\xc0\xaf", &length), -1);
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80", &length), -1);
  EXPECT_EQ(DecodeUtf8("\xf4\x90\x80\x80", &length), -1);
  EXPECT_EQ(DecodeUtf8("\xe2\x82\xac", &length), 0x20AC);
  EXPECT_EQ(length, 3);
  std::string out;
  AppendUtf8(&out, 0x1F600);
  EXPECT_EQ(out, "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace repowatch
