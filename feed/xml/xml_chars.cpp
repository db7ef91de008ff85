/*
 * Decides which characters and names XML 1.0 allows, working on UTF-8 bytes. Names and texts are
 * decoded one code point at a time and each is tested against range checks. Text validation first
 * skips plain ASCII a word at a time and decodes only where a word holds something else.
 */
#include "feed/xml/xml_chars.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "util/utf8.h"
#include "util/word_scan.h"

namespace repowatch {
namespace {

// Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61. Neighbours stay outside,
// as '@' becomes 0x60 and '[' becomes 0x7B.
bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// NameStartChar of XML 1.0 (fifth edition).
bool IsNameStartChar(int c) {
  if (c < 0x80) return IsAsciiLetter(static_cast<unsigned char>(c)) || c == '_' || c == ':';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

// NameChar of XML 1.0 (fifth edition).
bool IsNameChar(int c) {
  if (IsNameStartChar(c)) return true;
  if (c < 0x80) return IsAsciiDigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  return c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

bool IsValidXmlName(std::string_view name) {
  if (name.empty()) return false;
  size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    int length = 1;
    const int c = DecodeUtf8(name.substr(i), &length);
    if (c < 0) return false;
    // The first character has the narrower rule: "a1" passes but "1a" fails.
    if (first ? !IsNameStartChar(c) : !IsNameChar(c)) return false;
    first = false;
    i += static_cast<size_t>(length);
  }
  return true;
}

bool IsXmlChar(int c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

int XmlCharLengthSlow(const unsigned char* p, size_t left) {
  int length = 1;
  const int code_point =
      DecodeUtf8(std::string_view(reinterpret_cast<const char*>(p), left), &length);
  // Malformed bytes and well-formed but forbidden characters both give 0, so callers cannot tell
  // them apart.
  return code_point >= 0 && IsXmlChar(code_point) ? length : 0;
}

Result<void> ValidateXmlText(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // A word of plain ASCII bytes (no high bit, nothing below 0x20) at a time.
    while (i + kScanWordBytes <= n) {
      const ScanWord w = LoadScanWord(s + i);
      // Tab, LF and CR also end the fast loop, because they are below 0x20. The code below takes
      // one character and the word loop then resumes from there.
      if ((BytesFrom0x80(w) | BytesBelow(w, 0x20)) != 0) break;
      i += kScanWordBytes;
    }
    // The word loop may end exactly at the end of the text, where s[i] would be out of range.
    if (i >= n) break;
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        return Fail("illegal character code " + CodePointName(c));
      }
      ++i;
      continue;
    }
    int length = 1;
    const int cp = DecodeUtf8(text.substr(i), &length);
    if (cp < 0) {
      return Fail("invalid UTF-8");
    }
    if (!IsXmlChar(cp)) {
      // Reached by sequences that decode well but are not allowed, such as EF BF BE, which is
      // U+FFFE.
      return Fail("illegal character code " + CodePointName(cp));
    }
    i += static_cast<size_t>(length);
  }
  return {};
}

std::string CodePointName(int code_point) {
  // Even eight hexadecimal digits need only 11 bytes with "U+" and the terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code_point));
  return buffer;
}

}  // namespace repowatch
