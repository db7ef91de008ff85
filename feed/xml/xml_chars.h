// Character rules of XML 1.0 as the pull reader applies them: which bytes may stand in a
// name, which names are valid, which characters a text may hold, and white-space trimming.
#ifndef REPOWATCH_FEED_XML_XML_CHARS_H_
#define REPOWATCH_FEED_XML_XML_CHARS_H_

#include <string>
#include <string_view>

#include "util/strings.h"  // TrimUnicodeSpace

namespace repowatch {

// Bytes that continue a name while scanning: ASCII letters, digits, "_", ":", ".", "-" and
// every byte of 0x80 and above (the name is validated as a whole afterwards).
constexpr bool IsXmlNameByte(unsigned char c) {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == ':' || c == '.' || c == '-';
}

// Whether `name` is valid UTF-8 forming an XML name (a NameStartChar, then NameChars).
bool IsValidXmlName(std::string_view name);

// Whether `code_point` is an XML character: tab, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD,
// U+10000-U+10FFFF.
bool IsXmlChar(int code_point);

// Checks that `text` is valid UTF-8 holding only XML characters. On failure returns false
// and sets *message to "invalid UTF-8" or "illegal character code U+XXXX".
bool ValidateXmlText(std::string_view text, std::string* message);

// "U+" and the code point in at least four upper-case hexadecimal digits.
std::string CodePointName(int code_point);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_XML_CHARS_H_
