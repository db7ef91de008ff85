/*
 * Checks the whole message text for positions in the middle, near the start, at the end and in an
 * empty document.
 */
#include "feed/json/json_failure_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace repowatch {
namespace {

TEST(JsonFailureTailTest, TakesExcerptsAroundThePosition) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // The near window is bytes 3 to 22, d to w; the wide one is cut at both ends.
  EXPECT_EQ(JsonFailureTail(alphabet, 13),
            ", error found in #10 byte of ...|defghijklmnopqrstuvw|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  EXPECT_EQ(JsonFailureTail(alphabet, 1),
            ", error found in #1 byte of ...|abcdefghijk|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  // A position equal to the size is valid: nothing follows it, so only the ten bytes before it
  // show.
  EXPECT_EQ(JsonFailureTail(alphabet, 26),
            ", error found in #10 byte of ...|qrstuvwxyz|..., bigger context "
            "...|abcdefghijklmnopqrstuvwxyz|...");
  EXPECT_EQ(JsonFailureTail("", 0),
            ", error found in #0 byte of ...||..., bigger context ...||...");

  std::string long_text;
  for (int i = 0; i < 5; ++i) long_text += alphabet;  // 130 bytes
  // Long enough that neither window is cut: the near one starts at byte 50, a y since 50 - 26 =
  // 24.
  EXPECT_EQ(JsonFailureTail(long_text, 60),
            ", error found in #10 byte of ...|yzabcdefghijklmnopqr|..., bigger context ...|" +
                long_text.substr(10, 100) + "|...");
}

}  // namespace
}  // namespace repowatch
