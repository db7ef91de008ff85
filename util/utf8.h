// UTF-8: decoding one sequence, and writing a code point.
#ifndef REPOWATCH_UTIL_UTF8_H_
#define REPOWATCH_UTIL_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace repowatch {

// Decodes one UTF-8 sequence at the start of `text`. Returns the code point and sets *length
// to the bytes used; returns -1 with *length = 1 for an invalid or truncated sequence
// (overlong forms and surrogates included). `text` must not be empty.
int DecodeUtf8(std::string_view text, int* length);

// Writes the UTF-8 form of `code_point` (0 to 0x10FFFF) at `out`, which has room for four
// bytes; returns the number of bytes written.
inline size_t PutUtf8(char* out, uint32_t code_point) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// Appends the UTF-8 form of `code_point` (0 to 0x10FFFF) to *out.
inline void AppendUtf8(std::string* out, uint32_t code_point) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
    return;
  }
  char bytes[4];
  out->append(bytes, PutUtf8(bytes, code_point));
}

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_UTF8_H_
