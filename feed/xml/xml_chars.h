// Character rules of XML 1.0 as the pull reader applies them: which bytes may stand in a
// name, which names are valid, which characters a text may hold, and white-space trimming.
#ifndef REPOWATCH_FEED_XML_XML_CHARS_H_
#define REPOWATCH_FEED_XML_XML_CHARS_H_

#include <string>
#include <string_view>

#include "util/ascii.h"
#include "util/error.h"
#include "util/strings.h"  // TrimUnicodeSpace

namespace repowatch {

// Bytes that continue a name while scanning: ASCII letters, digits, "_", ":", ".", "-" and
// every byte of 0x80 and above (the name is validated as a whole afterwards).
constexpr bool IsXmlNameByte(unsigned char c) {
  return c >= 0x80 || IsAsciiAlnum(static_cast<char>(c)) || c == '_' || c == ':' || c == '.' ||
         c == '-';
}

// Whether `name` is valid UTF-8 forming an XML name (a NameStartChar, then NameChars).
bool IsValidXmlName(std::string_view name);

// Whether `code_point` is an XML character: tab, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD,
// U+10000-U+10FFFF.
bool IsXmlChar(int code_point);

// The length of the UTF-8 sequence at `p`, of which `left` bytes (at least one) may be read,
// when it is valid and encodes an XML character; 0 otherwise.
int XmlCharLengthSlow(const unsigned char* p, size_t left);
inline int XmlCharLength(const unsigned char* p, size_t left) {
  const unsigned c0 = p[0];
  if (c0 >= 0x20 && c0 < 0x80) return 1;
  if (c0 >= 0xC2 && c0 <= 0xDF) return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
  if (c0 >= 0xE0 && c0 <= 0xEF && left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    if (c0 == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
    if (c0 == 0xED && p[1] >= 0xA0) return 0;                  // surrogate
    if (c0 == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  return XmlCharLengthSlow(p, left);
}

// Checks that `text` is valid UTF-8 holding only XML characters; fails with "invalid UTF-8"
// or "illegal character code U+XXXX" (the caller says where).
Result<void> ValidateXmlText(std::string_view text);

// "U+" and the code point in at least four upper-case hexadecimal digits.
std::string CodePointName(int code_point);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_CHARS_H_
