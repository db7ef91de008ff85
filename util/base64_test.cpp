/*
 * Checks encoding and decoding separately against literal pairs, so that an error made alike in
 * both directions cannot hide, then joins them in a round trip. Rejected input must come back as
 * nullopt, which differs from the empty string that empty text gives. The prefix decoder gets
 * limits on both sides of a quantum's end.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>

namespace repowatch {
namespace {

TEST(Base64EncodeTest, MatchesTheStandardVectors) {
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
    EXPECT_EQ(EncodeBase64(input), expected) << input;
  }
}

TEST(DecodeBase64, DecodesPaddedText) {
  EXPECT_EQ(DecodeBase64("SGVsbG8="), "Hello");
  EXPECT_EQ(DecodeBase64("SGk="), "Hi");
  EXPECT_EQ(DecodeBase64("SGV5"), "Hey");
  EXPECT_EQ(DecodeBase64(""), "");
  // The explicit length is needed: built from the literal alone, the string would end at its
  // leading NUL and be empty.
  EXPECT_EQ(DecodeBase64("AP8="), std::string("\x00\xff", 2));
  EXPECT_EQ(DecodeBase64("SGVs\r\nbG8=\n"), "Hello");
  EXPECT_EQ(DecodeBase64("+/+/"), "\xfb\xff\xbf");
}

TEST(DecodeBase64, RejectsWhatIsNotBase64) {
  // Of white space, CR and LF alone are skipped, so a space or tab fails; "-_8=" uses the URL-safe
  // letters, and "S===" holds six bits, too few for a byte.
  for (const char* text : {"SGVsbG8", "SGVsbG8==", "SGV$bG8=", "S===", "====", "SGk=SGk=", "SG k=",
                           "SGk\t=", "SG=k", "-_8="}) {
    EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
  }
}

TEST(DecodeBase64, PrefixStopsAtTheFirstQuantumReachingTheLimit) {
  struct Case {
    const char* text;
    size_t max_bytes;
    std::optional<std::string> want;
  };
  // Whole quanta are kept, so a limit of 1 gives "Hel"; at 4, those three bytes fall short and the
  // second quantum adds "lo".
  const Case cases[] = {
      {"SGVsbG8=", 0, ""},
      {"SGVsbG8=", 1, "Hel"},
      {"SGVsbG8=", 3, "Hel"},
      {"SGVsbG8=", 4, "Hello"},
      {"SGVsbG8=", 100, "Hello"},
      {"SGVs\r\nbG8=", 4, "Hello"},
      // What lies past the stop is not looked at; what lies before it still must decode.
      {"SGVs$$$$", 3, "Hel"},
      {"SG$s", 3, std::nullopt},
      {"SGVsbG8", 100, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeBase64Prefix(c.text, c.max_bytes), c.want) << c.text << " " << c.max_bytes;
  }
}

// Decoding gives back what encoding made, for every length of remainder and every byte.
TEST(Base64RoundTrip, DecodingUndoesEncoding) {
  // The fixed seed gives the same bytes in each run, so a failing length can be reproduced.
  std::mt19937 random(7);
  for (size_t length = 0; length < 200; ++length) {
    std::string bytes(length, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    const std::string encoded = EncodeBase64(bytes);
    EXPECT_EQ(encoded.size() % 4, 0u) << length;
    EXPECT_EQ(DecodeBase64(encoded), bytes) << length;
  }
}

}  // namespace
}  // namespace repowatch
