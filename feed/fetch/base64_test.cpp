/*
 * Compares the encoder with known pairs covering every remainder of the length modulo three.
 */
#include "feed/fetch/base64.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(Base64EncodeTest, MatchesTheStandardVectors) {
  // The last pair reaches the end of the alphabet: 0xFB 0xFF splits into 62, 63 and 60, hence
  // "+/8=".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"user:pass", "dXNlcjpwYXNz"},
      {std::string("\xff\xfe\x00", 3), "//4A"},  // high bytes use "+/"-side letters, NUL kept
      {"\xfb\xff", "+/8="},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(Base64Encode(input), expected) << input;
  }
}

}  // namespace
}  // namespace repowatch
