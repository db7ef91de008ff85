// The single-byte decoders: a table for bytes 0x80-0xFF, and x-user-defined.
#include "feed/xml/encoding/decoders.h"

namespace repowatch {

// Bytes below 0x80 bypass `table`, which needs 128 entries indexed by byte - 0x80. No byte depends
// on the next, so all input is consumed and no `last` flag is needed.
size_t DecodeSingleByte(std::string_view bytes, const uint16_t* table, std::string* out) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      // Has to advance `i` itself, as `continue` skips the increment below.
      CopyAsciiRun(bytes, &i, out);
      continue;
    }
    uint32_t code_point = table[byte - 0x80];
    // A zero entry marks a byte with no character.
    if (code_point != 0) {
      AppendUtf8(out, code_point);
    } else {
      AppendReplacement(out);
    }
    ++i;
  }
  return bytes.size();
}

namespace {

// x-user-defined: bytes 0x80-0xFF stand for U+F780-U+F7FF.
struct UserDefinedTable {
  uint16_t code_points[128];
  constexpr UserDefinedTable() : code_points() {
    // Byte 0xFF reads entry 127, 0xF780 + 127 = U+F7FF; no entry is 0, so this table never yields
    // a replacement.
    for (int i = 0; i < 128; ++i) code_points[i] = static_cast<uint16_t>(0xF780 + i);
  }
};
constexpr UserDefinedTable kUserDefined;

}  // namespace

size_t DecodeUserDefined(std::string_view bytes, std::string* out) {
  return DecodeSingleByte(bytes, kUserDefined.code_points, out);
}

}  // namespace repowatch
