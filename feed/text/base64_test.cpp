#include "feed/text/base64.h"

#include <gtest/gtest.h>

namespace repowatch {
namespace {

TEST(DecodeBase64, DecodesPaddedText) {
  EXPECT_EQ(DecodeBase64("SGVsbG8="), "Hello");
  EXPECT_EQ(DecodeBase64("SGk="), "Hi");
  EXPECT_EQ(DecodeBase64("SGV5"), "Hey");
  EXPECT_EQ(DecodeBase64(""), "");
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

}  // namespace
}  // namespace repowatch
