// The HTML table of named character references, sorted by name for binary search.
#ifndef REPOWATCH_FEED_TEXT_HTML_ENTITIES_H_
#define REPOWATCH_FEED_TEXT_HTML_ENTITIES_H_

#include <cstdint>
#include <string_view>

namespace repowatch {

// One named reference. The name (without "&", with ";" when it has one) is
// kHtmlEntityNames[name_offset .. name_offset + name_length). `second` is 0 when the name
// stands for a single code point.
struct HtmlEntity {
  uint16_t name_offset;
  uint8_t name_length;
  uint32_t first;
  uint16_t second;
};

extern const char kHtmlEntityNames[];
extern const HtmlEntity kHtmlEntities[];
extern const int kHtmlEntityCount;
// Index of the first entry whose name starts with each letter, A-Z then a-z; entry 52 is
// kHtmlEntityCount. Every name starts with an ASCII letter.
extern const uint16_t kHtmlEntityLetterStart[53];
// The longest name that may stand without ";" ("frac12" and the like).
extern const int kHtmlLegacyNameMaxLength;

// Finds `name` exactly ("amp;" or the legacy "amp"), or returns nullptr.
const HtmlEntity* FindHtmlEntity(std::string_view name);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_HTML_ENTITIES_H_
