// The single-byte decoders: a table for bytes 0x80-0xFF, and x-user-defined.
#include "feed/xml/encoding/decoders.h"

namespace repowatch {

void DecodeSingleByte(std::string_view bytes, const uint16_t* table, std::string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      CopyAsciiRun(bytes, &i, out);
      continue;
    }
    uint32_t code_point = table[byte - 0x80];
    if (code_point != 0) {
      AppendCodePoint(out, code_point);
    } else {
      AppendReplacement(out);
    }
    ++i;
  }
}

void DecodeUserDefined(std::string_view bytes, std::string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      CopyAsciiRun(bytes, &i, out);
      continue;
    }
    AppendCodePoint(out, 0xF780 + byte - 0x80);
    ++i;
  }
}

}  // namespace repowatch
