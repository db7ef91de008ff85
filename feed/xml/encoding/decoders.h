// The decoders behind DecodeToUtf8, one per decoder kind, and what they share. Each appends
// the UTF-8 form of `bytes` to *out, replacing every malformed sequence by U+FFFD.
#ifndef REPOWATCH_FEED_XML_ENCODING_DECODERS_H_
#define REPOWATCH_FEED_XML_ENCODING_DECODERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "util/quote.h"  // AppendUtf8

namespace repowatch {

void DecodeUtf8Replacing(std::string_view bytes, std::string* out);
void DecodeUtf16(std::string_view bytes, bool big_endian, std::string* out);
// `table` holds the code points of bytes 0x80-0xFF, 0 for a byte that has none.
void DecodeSingleByte(std::string_view bytes, const uint16_t* table, std::string* out);
void DecodeUserDefined(std::string_view bytes, std::string* out);
void DecodeGb18030(std::string_view bytes, std::string* out);  // gb18030 and gbk
void DecodeBig5(std::string_view bytes, std::string* out);
void DecodeEucJp(std::string_view bytes, std::string* out);
void DecodeIso2022Jp(std::string_view bytes, std::string* out);
void DecodeShiftJis(std::string_view bytes, std::string* out);
void DecodeEucKr(std::string_view bytes, std::string* out);

inline void AppendReplacement(std::string* out) { out->append("\xEF\xBF\xBD", 3); }

// The code point of `pointer` in a double-byte index whose entries start at pointer `first`;
// 0 when the index has none.
inline uint32_t IndexCodePoint(const uint16_t* index, int first, int count, int64_t pointer) {
  int64_t offset = pointer - first;
  if (offset < 0 || offset >= count) return 0;
  return index[offset];
}

// Copies the run of ASCII bytes at bytes[*position] to *out and moves *position past it.
inline void CopyAsciiRun(std::string_view bytes, size_t* position, std::string* out) {
  size_t end = *position;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
  out->append(bytes.data() + *position, end - *position);
  *position = end;
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_XML_ENCODING_DECODERS_H_
