// HTML character references: the named table lookup and DecodeReferences.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/text/html_entities.h"
#include "feed/text/text.h"
#include "util/quote.h"

namespace repowatch {

const HtmlEntity* FindHtmlEntity(std::string_view name) {
  if (name.empty()) return nullptr;
  const char initial = name[0];
  int letter;
  if (initial >= 'A' && initial <= 'Z') {
    letter = initial - 'A';
  } else if (initial >= 'a' && initial <= 'z') {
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
    int order = std::string_view(kHtmlEntityNames + entity.name_offset, entity.name_length)
                    .compare(name);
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

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the HTML standard puts in place of numeric references to 0x80-0x9F (the Windows-1252
// characters); the five bytes that code has no character for map to themselves.
const uint16_t kC1Replacements[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendNumericCharacter(int64_t value, std::string* out) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    AppendUtf8(out, 0xFFFD);
  } else if (value >= 0x80 && value <= 0x9F) {
    AppendUtf8(out, kC1Replacements[value - 0x80]);
  } else {
    AppendUtf8(out, static_cast<int>(value));
  }
}

// Decodes the reference that starts with "&" at text[0]. Returns the number of characters
// it consumed and appends its characters, or returns 0 when no reference starts there.
size_t DecodeOneReference(std::string_view text, std::string* out) {
  if (text.size() < 2) return 0;
  if (text[1] == '#') {
    size_t pos = 2;
    bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex) ++pos;
    size_t digits_start = pos;
    int64_t value = 0;
    while (pos < text.size()) {
      int digit = hex ? HexValue(text[pos]) : (text[pos] >= '0' && text[pos] <= '9'
                                                   ? text[pos] - '0' : -1);
      if (digit < 0) break;
      // Saturate above the Unicode range so long digit runs cannot overflow.
      value = std::min<int64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
      ++pos;
    }
    if (pos == digits_start) return 0;
    if (pos < text.size() && text[pos] == ';') ++pos;
    AppendNumericCharacter(value, out);
    return pos;
  }

  size_t run = 1;
  while (run < text.size() && IsAsciiAlnum(text[run])) ++run;
  std::string_view name = text.substr(1, run - 1);
  if (name.empty()) return 0;
  const HtmlEntity* entity = nullptr;
  size_t consumed = 0;
  if (run < text.size() && text[run] == ';') {
    entity = FindHtmlEntity(text.substr(1, run));
    consumed = run + 1;
  }
  // Without a match ending in ";", the longest legacy name (one that may stand without ";")
  // at the start of the run is the reference.
  for (size_t length = std::min<size_t>(name.size(), kHtmlLegacyNameMaxLength);
       entity == nullptr && length > 0; --length) {
    entity = FindHtmlEntity(name.substr(0, length));
    consumed = length + 1;
  }
  if (entity == nullptr) return 0;
  AppendUtf8(out, static_cast<int>(entity->first));
  if (entity->second != 0) AppendUtf8(out, entity->second);
  return consumed;
}

// Decodes every reference in `piece` as HTML text does, copying everything else.
void AppendHtmlDecoded(std::string_view piece, std::string* out) {
  size_t pos = 0;
  while (pos < piece.size()) {
    size_t amp = piece.find('&', pos);
    if (amp == std::string_view::npos) {
      out->append(piece.substr(pos));
      return;
    }
    out->append(piece.substr(pos, amp - pos));
    size_t consumed = DecodeOneReference(piece.substr(amp), out);
    if (consumed == 0) {
      out->push_back('&');
      consumed = 1;
    }
    pos = amp + consumed;
  }
}

}  // namespace

std::string DecodeReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(pos, amp - pos));
    pos = amp;
    size_t semicolon = text.find(';', amp + 1);
    if (semicolon == std::string_view::npos) break;
    std::string_view piece = text.substr(amp, semicolon + 1 - amp);
    if (piece.find(' ') != std::string_view::npos) break;
    AppendHtmlDecoded(piece, &out);
    pos = semicolon + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace repowatch
