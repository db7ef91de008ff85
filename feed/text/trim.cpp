// Unicode white-space trimming for element texts.
#include "feed/text/trim.h"

#include "util/quote.h"

namespace repowatch {

bool IsUnicodeSpace(int c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view TrimUnicodeSpace(std::string_view text) {
  while (!text.empty()) {
    int length = 0;
    if (!IsUnicodeSpace(DecodeUtf8(text, &length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // Step back to the first byte of the last sequence (at most four bytes).
    size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    int length = 0;
    int code_point = DecodeUtf8(text.substr(start), &length);
    if (start + length != text.size() || !IsUnicodeSpace(code_point)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace repowatch
