// The decoders behind StreamDecoder, one per decoder kind, and what they
// share. Each appends the UTF-8 form of `bytes` to *out, replacing every malformed sequence
// by U+FFFD, and returns how many bytes it decoded: all of them when `last` (no bytes
// follow); otherwise a sequence left incomplete at the end stays undecoded, to be passed
// again at the front of the bytes that follow.
#ifndef REPOWATCH_FEED_XML_ENCODING_DECODERS_H_
#define REPOWATCH_FEED_XML_ENCODING_DECODERS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "feed/xml/encoding/encoding.h"
#include "util/utf8.h"

namespace repowatch {

size_t DecodeUtf8Replacing(std::string_view bytes, bool last, std::string* out);
size_t DecodeUtf16(std::string_view bytes, bool big_endian, bool last, std::string* out);
// `table` holds the code points of bytes 0x80-0xFF, 0 for a byte that has none. Single-byte
// decoders always decode every byte.
size_t DecodeSingleByte(std::string_view bytes, const uint16_t* table, std::string* out);
size_t DecodeUserDefined(std::string_view bytes, std::string* out);
size_t DecodeGb18030(std::string_view bytes, bool last, std::string* out);  // gb18030, gbk
size_t DecodeBig5(std::string_view bytes, bool last, std::string* out);
size_t DecodeEucJp(std::string_view bytes, bool last, std::string* out);
// `decoder` carries the mode from one call to the next.
size_t DecodeIso2022Jp(std::string_view bytes, bool last, Iso2022JpState* decoder,
                       std::string* out);
size_t DecodeShiftJis(std::string_view bytes, bool last, std::string* out);
size_t DecodeEucKr(std::string_view bytes, bool last, std::string* out);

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
