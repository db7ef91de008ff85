/*
 * Checks the decoder at the edges of what is valid, and the writer on a four-byte character.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace repowatch {
namespace {

TEST(Utf8Test, RejectsOverlongAndSurrogates) {
  int length;
  EXPECT_EQ(DecodeUtf8("\xc0\xaf", &length), -1);
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80", &length), -1);
  // These bytes would give 0x110000, one past the last code point.
  EXPECT_EQ(DecodeUtf8("\xf4\x90\x80\x80", &length), -1);
  EXPECT_EQ(DecodeUtf8("\xe2\x82\xac", &length), 0x20AC);
  EXPECT_EQ(length, 3);
  std::string out;
  AppendUtf8(&out, 0x1F600);
  EXPECT_EQ(out, "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace repowatch
