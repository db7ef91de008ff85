/*
 * Checks the XML character rules with valid input, malformed UTF-8 and characters that decode but
 * are forbidden. Text validation is compared by its exact message, names by acceptance alone. The
 * inline length check is run over a broad range of byte sequences against a plain decode, so a
 * change to its shortcuts shows up as a mismatch.
 */
#include "feed/xml/xml_chars.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace repowatch {
namespace {

TEST(XmlChars, ValidateText) {
  struct Case {
    std::string text;
    std::string message;  // empty: valid
  };
  // Overlong C0 AF, the surrogate ED B0 80 and F4 90 80 80, which lies above U+10FFFF, count as
  // invalid UTF-8, not as illegal characters. The NUL case gives its length, as a plain literal
  // would end at "ab". In the last case the first fault in the text decides the message.
  for (const Case& c : {
           Case{"", ""},
           Case{"plain ascii text, longer than one word of eight bytes", ""},
           Case{"tab\tlf\ncr\r", ""},
           Case{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD", ""},
           Case{"0123456789abcdef\x1F", "illegal character code U+001F"},
           Case{std::string("ab\0", 3), "illegal character code U+0000"},
           Case{"\xEF\xBF\xBE", "illegal character code U+FFFE"},
           Case{"\xEF\xBF\xBF", "illegal character code U+FFFF"},
           Case{"ok\xC3", "invalid UTF-8"},
           Case{"\xC0\xAF", "invalid UTF-8"},
           Case{"\xED\xB0\x80", "invalid UTF-8"},
           Case{"\xF4\x90\x80\x80", "invalid UTF-8"},
           Case{"\x01\xFF", "illegal character code U+0001"},
       }) {
    const auto valid = ValidateXmlText(c.text);
    EXPECT_EQ(valid.has_value(), c.message.empty()) << c.text;
    // The error may be read only when the result holds no value.
    if (!valid) {
      EXPECT_EQ(valid.error().message, c.message) << c.text;
    }
  }
}

TEST(XmlChars, ValidNames) {
  // U+00B7 (C2 B7) may continue a name but not start one, so it is valid after "a" here and
  // rejected alone below.
  for (const char* name : {"a", "_a", ":a", "a:b", "a-b.c9", "\xC3\xA9t\xC3\xA9", "a\xC2\xB7"}) {
    EXPECT_TRUE(IsValidXmlName(name)) << name;
  }
  for (const char* name : {"", "1a", "-a", ".a", "a\xFF", "\xC2\xB7", "a\xC3"}) {
    EXPECT_FALSE(IsValidXmlName(name)) << name;
  }
}

TEST(XmlChars, CodePointName) {
  EXPECT_EQ(CodePointName(0), "U+0000");
  EXPECT_EQ(CodePointName(0xFFFE), "U+FFFE");
  EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

// The quick sequence check agrees with decoding and the character rule on every sequence of
// up to three bytes (followed by a byte that continues none, and cut short).
TEST(XmlChars, CharLengthAgreesWithDecoding) {
  auto expected = [](const unsigned char* p, size_t left) {
    int length = 1;
    const int c = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(p), left), &length);
    return c >= 0 && IsXmlChar(c) ? length : 0;
  };
  // The last byte continues no sequence, so a four-byte lead never completes and both sides must
  // give 0.
  unsigned char bytes[4] = {0, 0, 0, 'x'};
  for (int b0 = 0; b0 < 256; ++b0) {
    bytes[0] = static_cast<unsigned char>(b0);
    for (int b1 = 0; b1 < 256; ++b1) {
      bytes[1] = static_cast<unsigned char>(b1);
      // The third byte matters only after a lead byte of three or four.
      const int last_b2 = b0 >= 0xE0 ? 255 : 0;
      for (int b2 = 0; b2 <= last_b2; ++b2) {
        bytes[2] = static_cast<unsigned char>(b2);
        // Lengths below the sequence's own size check that a cut sequence gives 0, even though the
        // missing bytes are there in the array.
        for (size_t left = 1; left <= 4; ++left) {
          ASSERT_EQ(XmlCharLength(bytes, left), expected(bytes, left))
              << b0 << " " << b1 << " " << b2 << " left " << left;
        }
      }
    }
  }
}

// No-break space (C2 A0) and ideographic space (E3 80 80) are trimmed as whole characters, while a
// stray 0x80 at the end stays.
TEST(XmlChars, TrimUnicodeSpace) {
  EXPECT_EQ(TrimUnicodeSpace("  \t\na b\r\n"), "a b");
  EXPECT_EQ(TrimUnicodeSpace("\xC2\xA0x\xE3\x80\x80"), "x");
  EXPECT_EQ(TrimUnicodeSpace(" \xC3\xA9 "), "\xC3\xA9");
  EXPECT_EQ(TrimUnicodeSpace("   "), "");
  EXPECT_EQ(TrimUnicodeSpace("x\x80"), "x\x80");
}

}  // namespace
}  // namespace repowatch
