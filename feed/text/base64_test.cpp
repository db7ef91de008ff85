/*
 * Checks Base64 decoding on whole texts, on malformed ones and on prefixes. A prefix ends on a
 * whole quantum, so a limit of 1 still gives three bytes.
 */
#include "feed/text/base64.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(DecodeBase64, DecodesPaddedText) {
  EXPECT_EQ(DecodeBase64("SGVsbG8="), "Hello");
  // The sextets 18, 6 and 36 form 74148. Shifted right by 10 that is 72, an H; shifted by 2, its
  // low byte is 105, an i.
  EXPECT_EQ(DecodeBase64("SGk="), "Hi");
  EXPECT_EQ(DecodeBase64("SGV5"), "Hey");
  EXPECT_EQ(DecodeBase64(""), "");
  // The length is given because the expected text starts with a zero byte, which would otherwise
  // end it.
  EXPECT_EQ(DecodeBase64("AP8="), std::string("\x00\xff", 2));
  EXPECT_EQ(DecodeBase64("SGVs\r\nbG8=\n"), "Hello");
  EXPECT_EQ(DecodeBase64("+/+/"), "\xfb\xff\xbf");
}

TEST(DecodeBase64, RejectsWhatIsNotBase64) {
  for (const char* text : {"SGVsbG8", "SGVsbG8==", "SGV$bG8=", "S===", "====", "SGk=SGk=",
                           "SG k=", "SGk\t=", "SG=k", "-_8="}) {
    EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
  }
}

TEST(DecodeBase64, PrefixStopsAtTheFirstQuantumReachingTheLimit) {
  struct Case {
    const char* text;
    size_t max_bytes;
    std::optional<std::string> want;
  };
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

}  // namespace
}  // namespace repowatch
