// HTML character references: the named table lookup and DecodeReferences.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "feed/text/html_entities.h"
#include "feed/text/references.h"
#include "util/ascii.h"
#include "util/utf8.h"
#include "util/word_scan.h"

namespace repowatch {

const HtmlEntity* FindHtmlEntity(std::string_view name) {
  if (name.empty()) return nullptr;
  const char initial = name[0];
  int letter;
  if (IsAsciiUpper(initial)) {
    letter = initial - 'A';
  } else if (IsAsciiLower(initial)) {
    letter = initial - 'a' + 26;
  } else {
    return nullptr;
  }
  // Binary search among the names with the same initial letter.
  int low = kHtmlEntityLetterStart[letter];
  int high = kHtmlEntityLetterStart[letter + 1];
  while (low < high) {
    int middle = low + (high - low) / 2;
    const HtmlEntity& entity = kHtmlEntities[middle];
    int order =
        std::string_view(kHtmlEntityNames + entity.name_offset, entity.name_length).compare(name);
    if (order == 0) return &entity;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

namespace {

// What the HTML standard puts in place of numeric references to 0x80-0x9F (the Windows-1252
// characters); the five bytes that code has no character for map to themselves.
const uint16_t kC1Replacements[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The characters of one decoded reference: at most two code points of four bytes each.
struct DecodedReference {
  size_t consumed = 0;  // characters of the text it stood for; 0 when none starts there
  size_t length = 0;    // bytes of `bytes` in use, at most 8
  char bytes[8];
};

uint32_t NumericReplacement(int64_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F) return kC1Replacements[value - 0x80];
  return static_cast<uint32_t>(value);
}

// Decodes the reference that starts with "&" at text[0].
DecodedReference DecodeOneReference(std::string_view text) {
  DecodedReference decoded;
  if (text.size() < 2) return decoded;
  if (text[1] == '#') {
    size_t pos = 2;
    bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex) ++pos;
    size_t digits_start = pos;
    int64_t value = 0;
    while (pos < text.size()) {
      const int digit = DigitValue(text[pos], hex ? 16 : 10);
      if (digit < 0) break;
      // Saturate above the Unicode range so long digit runs cannot overflow.
      value = std::min<int64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
      ++pos;
    }
    if (pos == digits_start) return decoded;
    if (pos < text.size() && text[pos] == ';') ++pos;
    decoded.consumed = pos;
    decoded.length = PutUtf8(decoded.bytes, NumericReplacement(value));
    return decoded;
  }

  size_t run = 1;
  while (run < text.size() && IsAsciiAlnum(text[run])) ++run;
  std::string_view name = text.substr(1, run - 1);
  if (name.empty()) return decoded;
  const HtmlEntity* entity = nullptr;
  size_t consumed = 0;
  if (run < text.size() && text[run] == ';') {
    entity = FindHtmlEntity(text.substr(1, run));
    consumed = run + 1;
  }
  // Without a match ending in ";", the longest legacy name (one that may stand without ";")
  // at the start of the run is the reference.
  for (size_t length = std::min(name.size(), static_cast<size_t>(kHtmlLegacyNameMaxLength));
       entity == nullptr && length > 0; --length) {
    entity = FindHtmlEntity(name.substr(0, length));
    consumed = length + 1;
  }
  if (entity == nullptr) return decoded;
  decoded.consumed = consumed;
  decoded.length = PutUtf8(decoded.bytes, entity->first);
  if (entity->second != 0) {
    decoded.length += PutUtf8(decoded.bytes + decoded.length, entity->second);
  }
  return decoded;
}

// The decoded text, written through a pointer into storage the caller's string made room
// for, without filling it first, so that plain runs and shrinking references need no
// capacity check. A reference whose characters are longer than its text needs room first
// (Fits); when there is not enough, decoding stops before it and goes on with more room.
class OutputBuffer {
 public:
  OutputBuffer(char* begin, char* limit) : begin_(begin), cursor_(begin), limit_(limit) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Writing must stay within the room given to the constructor.
  void Write(const char* data, size_t length) {
    std::memcpy(cursor_, data, length);
    cursor_ += length;
  }
  void Put(char c) { *cursor_++ = c; }
  // Stores eight characters at the cursor without moving it; Advance keeps some of them.
  void StoreWord(ScanWord word) { std::memcpy(cursor_, &word, kScanWordBytes); }
  void Advance(size_t length) { cursor_ += length; }
  // Whether `length` more characters fit.
  bool Fits(size_t length) const { return static_cast<size_t>(limit_ - cursor_) >= length; }
  size_t written() const { return static_cast<size_t>(cursor_ - begin_); }

 private:
  char* begin_;
  char* cursor_;
  char* limit_;
};

// Copies the characters from `p` up to the next "&" and returns its position (`end` when
// there is none). The output has room for the rest of the input, so whole words can be
// stored ahead of the cursor. The first 32 bytes are tested a word at a time, since in
// escaped HTML the next reference is usually that close and a memchr call costs more.
const char* CopyToAmpersand(const char* p, const char* end, OutputBuffer& out) {
  constexpr size_t kWords = 32 / kScanWordBytes;
  for (size_t words = 0; words < kWords && end - p >= static_cast<ptrdiff_t>(kScanWordBytes);
       ++words) {
    const ScanWord word = LoadScanWord(p);
    out.StoreWord(word);
    if (BytesEqualTo(word, '&') != 0) {
      size_t offset = 0;
      while (p[offset] != '&') ++offset;
      out.Advance(offset);
      return p + offset;
    }
    out.Advance(kScanWordBytes);
    p += kScanWordBytes;
  }
  const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
  if (amp == nullptr) amp = end;
  out.Write(p, static_cast<size_t>(amp - p));
  return amp;
}

// The references escaped HTML is made of, taken by direct compares before any table lookup.
// Each is a whole "&name;" with no space or other ";" in it, exactly the piece the general
// path would decode to the same characters. Returns the characters consumed, or 0.
size_t DecodeCommonReference(const char* amp, size_t available, OutputBuffer& out) {
  if (available < 4) return 0;
  const char* name = amp + 1;
  switch (name[0]) {
    case 'l':
      if (name[1] == 't' && name[2] == ';') {
        out.Put('<');
        return 4;
      }
      break;
    case 'g':
      if (name[1] == 't' && name[2] == ';') {
        out.Put('>');
        return 4;
      }
      break;
    case 'a':
      if (available >= 5 && std::memcmp(name, "amp;", 4) == 0) {
        out.Put('&');
        return 5;
      }
      if (available >= 6 && std::memcmp(name, "apos;", 5) == 0) {
        out.Put('\'');
        return 6;
      }
      break;
    case 'q':
      if (available >= 6 && std::memcmp(name, "quot;", 5) == 0) {
        out.Put('"');
        return 6;
      }
      break;
    case 'n':
      if (available >= 6 && std::memcmp(name, "nbsp;", 5) == 0) {
        out.Write("\xC2\xA0", 2);
        return 6;
      }
      break;
    case '#':
      // &#39; &#34; &#38; &#60; &#62; and &#x27; &#X27;
      if (available >= 5 && name[3] == ';') {
        char c = 0;
        if (name[1] == '3' && name[2] == '9') c = '\'';
        else if (name[1] == '3' && name[2] == '4') c = '"';
        else if (name[1] == '3' && name[2] == '8') c = '&';
        else if (name[1] == '6' && name[2] == '0') c = '<';
        else if (name[1] == '6' && name[2] == '2') c = '>';
        if (c != 0) {
          out.Put(c);
          return 5;
        }
      } else if (available >= 6 && (name[1] == 'x' || name[1] == 'X') && name[2] == '2' &&
                 name[3] == '7' && name[4] == ';') {
        out.Put('\'');
        return 6;
      }
      break;
    default: break;
  }
  return 0;
}

// The first ";" in [from, end) when no space comes before it; otherwise nullptr. The span
// scanned ends at that ";" and decoding goes on after it, so no character is scanned twice.
// Names are short: the first characters are tested one by one, a longer span with memchr.
const char* FindPieceEnd(const char* from, const char* end) {
  const char* p = from;
  for (const char* near_end = from + std::min<ptrdiff_t>(end - from, 16); p < near_end; ++p) {
    if (*p == ';') return p;
    if (*p == ' ') return nullptr;
  }
  const char* semicolon =
      static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
  if (semicolon == nullptr) return nullptr;
  if (std::memchr(p, ' ', static_cast<size_t>(semicolon - p)) != nullptr) return nullptr;
  return semicolon;
}

// Decodes every reference in the piece [begin, piece_end) as HTML text does, copying
// everything else. `text_end` is the end of the whole input: the room the output needs for
// the rest. Returns nullptr when the piece is decoded, else the "&" of a reference whose
// characters do not fit, with *needed set to the room it and the rest of the input need.
const char* DecodePiece(const char* begin, const char* piece_end, const char* text_end,
                        OutputBuffer& out, size_t* needed) {
  const char* p = begin;
  while (p < piece_end) {
    const char* amp =
        static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(piece_end - p)));
    if (amp == nullptr) {
      out.Write(p, static_cast<size_t>(piece_end - p));
      return nullptr;
    }
    out.Write(p, static_cast<size_t>(amp - p));
    DecodedReference decoded =
        DecodeOneReference(std::string_view(amp, static_cast<size_t>(piece_end - amp)));
    if (decoded.consumed == 0) {
      out.Put('&');
      p = amp + 1;
      continue;
    }
    const char* after = amp + decoded.consumed;
    // The output was sized for the input; a reference longer than its text needs more.
    if (decoded.length > decoded.consumed) {
      const size_t room = decoded.length + static_cast<size_t>(text_end - after);
      if (!out.Fits(room)) {
        *needed = room;
        return amp;
      }
    }
    out.Write(decoded.bytes, decoded.length);
    p = after;
  }
  return nullptr;
}

// Decodes text[*p, end) into `out`, which has room for at least the rest of the input.
// Returns true when done; false when a reference does not fit, with *p at its "&" and
// *needed set to the room decoding on from there needs.
bool DecodeSome(const char** p_in, const char* end, OutputBuffer& out, size_t* needed) {
  const char* p = *p_in;
  while (p < end) {
    const char* amp = CopyToAmpersand(p, end, out);
    if (amp == end) {
      *p_in = end;
      return true;
    }
    p = amp;
    if (size_t consumed = DecodeCommonReference(amp, static_cast<size_t>(end - amp), out);
        consumed != 0) {
      p += consumed;
      continue;
    }
    // With no ";" after the "&", or a space before it, the rest stays as written.
    const char* semicolon = FindPieceEnd(amp + 1, end);
    if (semicolon == nullptr) break;
    if (const char* stop = DecodePiece(amp, semicolon + 1, end, out, needed); stop != nullptr) {
      *p_in = stop;
      return false;
    }
    p = semicolon + 1;
  }
  out.Write(p, static_cast<size_t>(end - p));
  *p_in = end;
  return true;
}

}  // namespace

void AppendDecodedReferences(std::string_view text, std::string* out) {
  // An empty view may have no storage at all; nothing below may touch it.
  if (text.empty()) return;
  const char* p = text.data();
  const char* const end = p + text.size();
  // Room for the text as it stands; only rare references need more, and decoding then goes
  // on from them with room for what they and the rest need.
  size_t room = text.size();
  for (bool done = false; !done;) {
    const size_t used = out->size();
    out->resize_and_overwrite(used + room, [&](char* buffer, size_t) noexcept {
      OutputBuffer output(buffer + used, buffer + used + room);
      done = DecodeSome(&p, end, output, &room);
      return used + output.written();
    });
  }
}

std::string DecodeReferences(std::string_view text) {
  std::string out;
  AppendDecodedReferences(text, &out);
  // The output was sized for the text as written; escaped HTML shrinks by about a quarter.
  // Entries keep their texts for the whole read, so a large spare is given back.
  if (out.capacity() - out.size() > out.size() / 8) out.shrink_to_fit();
  return out;
}

}  // namespace repowatch
