// The double-byte decoders: gb18030 (also for gbk), big5, euc-jp, shift_jis and euc-kr.
// Where a lead byte is followed by a byte that makes no character, the pair gives U+FFFD and
// a following ASCII byte is read again as itself, so markup after a broken pair survives.
#include "feed/xml/encoding/decoders.h"
#include "feed/xml/encoding/tables.h"

namespace repowatch {

namespace {

bool InRange(unsigned byte, unsigned low, unsigned high) { return byte >= low && byte <= high; }

// The code point of a four-byte gb18030 pointer, 0 for none.
uint32_t Gb18030RangesCodePoint(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  // The last range starting at or before the pointer; the first range starts at 0.
  int low = 0, high = kGb18030RangeCount;  // the answer lies in [low, high)
  while (high - low > 1) {
    int middle = low + (high - low) / 2;
    if (kGb18030RangePointers[middle] <= pointer) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return kGb18030RangeCodePoints[low] + (pointer - kGb18030RangePointers[low]);
}

uint32_t Big5CodePoint(int64_t pointer) {
  int64_t offset = pointer - kBig5First;
  if (offset < 0 || offset >= kBig5Count) return 0;
  uint32_t code_point = kBig5[offset];
  if (code_point != 0 && (kBig5Plane2Bits[offset / 32] >> (offset % 32) & 1) != 0) {
    code_point += 0x20000;
  }
  return code_point;
}

uint32_t Jis0208CodePoint(int64_t pointer) {
  return IndexCodePoint(kJis0208, kJis0208First, kJis0208Count, pointer);
}

// Ends the pair of a lead byte and `trail`: appends the pair's character, or U+FFFD when it
// has none; then a trail byte that is ASCII is read again as itself (*position steps back).
void AppendPair(uint32_t code_point, unsigned trail, size_t* position, std::string* out) {
  if (code_point != 0) {
    AppendUtf8(out, code_point);
    return;
  }
  if (trail < 0x80) --*position;
  AppendReplacement(out);
}

// The read_single of big5 and euc-kr, for DecodePairs: ASCII as it is, 0x81 to 0xFE a lead,
// anything else U+FFFD.
struct ReadSingleWithLeads81ToFE {
  unsigned operator()(unsigned byte, std::string* out) const {
    if (byte < 0x80) {
      out->push_back(static_cast<char>(byte));
    } else if (InRange(byte, 0x81, 0xFE)) {
      return byte;
    } else {
      AppendReplacement(out);
    }
    return 0;
  }
};

// The skeleton of the decoders of lead/trail pairs (big5, euc-jp, shift_jis, euc-kr).
// `read_single(byte, out)` reads a byte outside a pair and returns it when it is a lead byte
// (held for the next one), else 0. `read_pair(lead, trail, &i, out)` reads the byte after a
// lead, ends the pair with AppendPair (or appends itself) and returns the next lead: 0,
// unless the two bytes only begin a longer sequence. A lead held at the end waits for more
// bytes, unless `last`: the return value is how many bytes were decoded.
template <typename ReadSingle, typename ReadPair>
size_t DecodePairs(std::string_view bytes, bool last, std::string* out, ReadSingle read_single,
                   ReadPair read_pair) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  unsigned lead = 0;
  size_t start = 0;  // where the sequence being read began
  // Loop invariant: bytes[0, i) are decoded into *out, but for the sequence begun at
  // bytes[start] when `lead` is not 0.
  while (i < n) {
    if (lead == 0) start = i;
    const unsigned byte = p[i++];
    if (lead != 0) {
      lead = read_pair(lead, byte, &i, out);
    } else {
      lead = read_single(byte, out);
    }
  }
  if (lead != 0) {
    if (!last) return start;
    AppendReplacement(out);
  }
  return n;
}

}  // namespace

size_t DecodeGb18030(std::string_view bytes, bool last, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t i = 0;
  unsigned first = 0, second = 0, third = 0;  // 0: not read yet
  size_t start = 0;                           // where the sequence being read began
  while (i < n) {
    if (first == 0) start = i;
    unsigned byte = p[i++];
    if (third != 0) {
      if (!InRange(byte, 0x30, 0x39)) {
        i -= 3;  // the second, third and this byte are read again
        first = second = third = 0;
        AppendReplacement(out);
        continue;
      }
      uint32_t pointer =
          (((first - 0x81) * 10 + second - 0x30) * 126 + third - 0x81) * 10 + byte - 0x30;
      first = second = third = 0;
      uint32_t code_point = Gb18030RangesCodePoint(pointer);
      if (code_point != 0) {
        AppendUtf8(out, code_point);
      } else {
        AppendReplacement(out);
      }
      continue;
    }
    if (second != 0) {
      if (InRange(byte, 0x81, 0xFE)) {
        third = byte;
        continue;
      }
      i -= 2;  // the second and this byte are read again
      first = second = 0;
      AppendReplacement(out);
      continue;
    }
    if (first != 0) {
      if (InRange(byte, 0x30, 0x39)) {
        second = byte;
        continue;
      }
      unsigned lead = first;
      first = 0;
      uint32_t code_point = 0;
      if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFE)) {
        unsigned offset = byte < 0x7F ? 0x40 : 0x41;
        code_point = IndexCodePoint(kGb18030, kGb18030First, kGb18030Count,
                                    (lead - 0x81) * 190 + (byte - offset));
      }
      AppendPair(code_point, byte, &i, out);
      continue;
    }
    if (byte < 0x80) {
      out->push_back(static_cast<char>(byte));
    } else if (byte == 0x80) {
      AppendUtf8(out, 0x20AC);
    } else if (byte <= 0xFE) {
      first = byte;
    } else {
      AppendReplacement(out);
    }
  }
  if (first != 0) {  // second and third are set only with first
    if (!last) return start;
    AppendReplacement(out);
  }
  return n;
}

size_t DecodeBig5(std::string_view bytes, bool last, std::string* out) {
  auto read_pair = [](unsigned lead, unsigned byte, size_t* i, std::string* o) -> unsigned {
    int64_t pointer = -1;
    if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0xA1, 0xFE)) {
      unsigned offset = byte < 0x7F ? 0x40 : 0x62;
      pointer = (lead - 0x81) * 157 + (byte - offset);
    }
    // Four pointers stand for a letter with a combining mark.
    switch (pointer) {
      case 1133: o->append("\xC3\x8A\xCC\x84"); return 0;  // U+00CA U+0304
      case 1135: o->append("\xC3\x8A\xCC\x8C"); return 0;  // U+00CA U+030C
      case 1164: o->append("\xC3\xAA\xCC\x84"); return 0;  // U+00EA U+0304
      case 1166: o->append("\xC3\xAA\xCC\x8C"); return 0;  // U+00EA U+030C
      default: break;
    }
    AppendPair(Big5CodePoint(pointer), byte, i, o);
    return 0;
  };
  return DecodePairs(bytes, last, out, ReadSingleWithLeads81ToFE{}, read_pair);
}

size_t DecodeEucJp(std::string_view bytes, bool last, std::string* out) {
  bool jis0212 = false;  // the pair after 0x8F is looked up in JIS X 0212
  auto read_single = [](unsigned byte, std::string* o) -> unsigned {
    if (byte < 0x80) {
      o->push_back(static_cast<char>(byte));
    } else if (byte == 0x8E || byte == 0x8F || InRange(byte, 0xA1, 0xFE)) {
      return byte;
    } else {
      AppendReplacement(o);
    }
    return 0;
  };
  auto read_pair = [&jis0212](unsigned lead, unsigned byte, size_t* i, std::string* o) -> unsigned {
    if (lead == 0x8E && InRange(byte, 0xA1, 0xDF)) {
      AppendUtf8(o, 0xFF61 - 0xA1 + byte);  // half-width katakana
      return 0;
    }
    if (lead == 0x8F && InRange(byte, 0xA1, 0xFE)) {
      jis0212 = true;
      return byte;  // the lead of the JIS X 0212 pair
    }
    uint32_t code_point = 0;
    if (InRange(lead, 0xA1, 0xFE) && InRange(byte, 0xA1, 0xFE)) {
      int64_t pointer = (lead - 0xA1) * 94 + byte - 0xA1;
      code_point = jis0212 ? IndexCodePoint(kJis0212, kJis0212First, kJis0212Count, pointer)
                           : Jis0208CodePoint(pointer);
    }
    jis0212 = false;
    AppendPair(code_point, byte, i, o);
    return 0;
  };
  return DecodePairs(bytes, last, out, read_single, read_pair);
}

size_t DecodeShiftJis(std::string_view bytes, bool last, std::string* out) {
  auto read_single = [](unsigned byte, std::string* o) -> unsigned {
    if (byte <= 0x80) {
      AppendUtf8(o, byte);
    } else if (InRange(byte, 0xA1, 0xDF)) {
      AppendUtf8(o, 0xFF61 - 0xA1 + byte);  // half-width katakana
    } else if (InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC)) {
      return byte;
    } else {
      AppendReplacement(o);
    }
    return 0;
  };
  auto read_pair = [](unsigned lead, unsigned byte, size_t* i, std::string* o) -> unsigned {
    int64_t pointer = -1;
    if (InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFC)) {
      unsigned offset = byte < 0x7F ? 0x40 : 0x41;
      unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
      pointer = (lead - lead_offset) * 188 + byte - offset;
    }
    uint32_t code_point = 0;
    if (pointer >= 8836 && pointer <= 10715) {
      // The user-defined rows map to private use.
      code_point = static_cast<uint32_t>(0xE000 - 8836 + pointer);
    } else {
      code_point = Jis0208CodePoint(pointer);
    }
    AppendPair(code_point, byte, i, o);
    return 0;
  };
  return DecodePairs(bytes, last, out, read_single, read_pair);
}

size_t DecodeEucKr(std::string_view bytes, bool last, std::string* out) {
  auto read_pair = [](unsigned lead, unsigned byte, size_t* i, std::string* o) -> unsigned {
    uint32_t code_point = 0;
    if (InRange(byte, 0x41, 0xFE)) {
      code_point =
          IndexCodePoint(kEucKr, kEucKrFirst, kEucKrCount, (lead - 0x81) * 190 + (byte - 0x41));
    }
    AppendPair(code_point, byte, i, o);
    return 0;
  };
  return DecodePairs(bytes, last, out, ReadSingleWithLeads81ToFE{}, read_pair);
}

}  // namespace repowatch
