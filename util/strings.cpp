/*
 * Folds ASCII case, and trims Unicode white space by matching UTF-8 bytes without decoding code
 * points. One matcher recognizes a space at the front; the search at the back runs it over ever
 * longer tails. Trimming only narrows the view, so its result lives no longer than the caller's
 * bytes.
 */
#include "util/strings.h"

namespace repowatch {

namespace {

// Length of the white-space character that `text` starts with, or 0.
size_t LeadingSpaceLength(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  if (n == 0) return 0;
  if (s[0] == ' ' || (s[0] >= '\t' && s[0] <= '\r')) return 1;
  if (n >= 2 && s[0] == 0xC2 && (s[1] == 0x85 || s[1] == 0xA0)) return 2;
  if (n >= 3 && s[0] == 0xE1 && s[1] == 0x9A && s[2] == 0x80) return 3;  // U+1680
  // The test up to 0x8A also lets through bytes below 0x80, which cannot continue a sequence; the
  // return below turns those into 0.
  if (n >= 3 && s[0] == 0xE2 && s[1] == 0x80 &&
      (s[2] <= 0x8A || s[2] == 0xA8 || s[2] == 0xA9 || s[2] == 0xAF)) {
    return s[2] >= 0x80 ? 3 : 0;  // U+2000-U+200A, U+2028, U+2029, U+202F
  }
  if (n >= 3 && s[0] == 0xE2 && s[1] == 0x81 && s[2] == 0x9F) return 3;  // U+205F
  if (n >= 3 && s[0] == 0xE3 && s[1] == 0x80 && s[2] == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white-space character that `text` ends with, or 0.
size_t TrailingSpaceLength(std::string_view text) {
  for (size_t len = 1; len <= 3 && len <= text.size(); ++len) {
    std::string_view tail = text.substr(text.size() - len);
    // The match must fill the tail: for " a" the two-byte tail starts with a space of length 1,
    // not 2, so nothing is cut.
    if (LeadingSpaceLength(tail) == len) return len;
  }
  return 0;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal sizes keep b[i] in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view TrimUnicodeSpace(std::string_view text) {
  while (size_t len = LeadingSpaceLength(text)) text.remove_prefix(len);
  while (size_t len = TrailingSpaceLength(text)) text.remove_suffix(len);
  return text;
}

}  // namespace repowatch
