// The UTF-8 decoder that replaces malformed sequences, and the UTF-16 decoders.
#include "feed/xml/encoding/decoders.h"

namespace repowatch {

size_t DecodeUtf8Replacing(std::string_view bytes, bool last, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      CopyAsciiRun(bytes, &i, out);
      continue;
    }
    unsigned lead = p[i];
    size_t needed;
    unsigned lower = 0x80, upper = 0xBF;  // bounds of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) lower = 0xA0;  // no overlong forms
      if (lead == 0xED) upper = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;  // no overlong forms
      if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    } else {
      AppendReplacement(out);
      ++i;
      continue;
    }
    // A sequence cut short gives one U+FFFD for the bytes read so far; the byte that broke
    // it is read again as the start of what follows.
    size_t end = i + 1;
    size_t seen = 0;
    while (seen < needed && end < n && p[end] >= lower && p[end] <= upper) {
      ++end;
      ++seen;
      lower = 0x80;
      upper = 0xBF;
    }
    if (seen == needed) {
      out->append(bytes.data() + i, end - i);
    } else if (end == n && !last) {
      return i;  // the rest of the sequence may follow
    } else {
      AppendReplacement(out);
    }
    i = end;
  }
  return n;
}

size_t DecodeUtf16(std::string_view bytes, bool big_endian, bool last, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  uint32_t lead_surrogate = 0;  // 0: none pending
  while (i + 1 < n) {
    uint32_t unit =
        big_endian ? (uint32_t{p[i]} << 8 | p[i + 1]) : (uint32_t{p[i + 1]} << 8 | p[i]);
    i += 2;
    if (lead_surrogate != 0) {
      uint32_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // An unpaired lead surrogate: the unit after it is read again on its own.
      i -= 2;
      AppendReplacement(out);
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendReplacement(out);
    } else {
      AppendUtf8(out, unit);
    }
  }
  // More may follow: the pending lead surrogate and an odd byte are read again with it.
  if (!last) return lead_surrogate != 0 ? i - 2 : i;
  // A trailing odd byte, a pending lead surrogate, or both, give one U+FFFD.
  if (i < n || lead_surrogate != 0) AppendReplacement(out);
  return n;
}

}  // namespace repowatch
