/*
 * Decodes by lead byte: it fixes the number of continuation bytes and the smallest code point
 * allowed for that length, then each further byte shifts in six bits, E2 82 AC giving 0x2, 0x82,
 * 0x20AC.
 */
#include "util/utf8.h"

namespace repowatch {

int DecodeUtf8(std::string_view text, int* length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  *length = 1;
  unsigned c = s[0];
  if (c < 0x80) return static_cast<int>(c);
  int need;
  unsigned min;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, min = 0x80, c &= 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, min = 0x800, c &= 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, min = 0x10000, c &= 0x07;
  } else {
    return -1;
  }
  if (n < static_cast<size_t>(need) + 1) return -1;
  for (int i = 1; i <= need; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    c = (c << 6) | (s[i] & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 AF gives 0x2F, below 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  *length = need + 1;
  return static_cast<int>(c);
}

}  // namespace repowatch
