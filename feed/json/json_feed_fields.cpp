#include "feed/json/json_feed_fields.h"

#include "util/ascii.h"

namespace repowatch {

namespace {

// Whether `key` lower-cased equals `table_key`, which is lower-case ASCII. Lower-casing by
// Unicode's simple case mapping turns two non-ASCII letters into ASCII ones: U+0130 (capital
// I with dot above, bytes C4 B0) into "i", and the Kelvin sign into "k", which no key holds.
bool LowerCaseEquals(std::string_view table_key, std::string_view key) {
  size_t at = 0;
  for (char expected : table_key) {
    if (at == key.size()) return false;
    char c = key[at];
    c = ToLowerAscii(c);
    if (c == expected) {
      ++at;
    } else if (expected == 'i' && key.substr(at, 2) == "\xC4\xB0") {
      at += 2;
    } else {
      return false;
    }
  }
  return at == key.size();
}

}  // namespace

int FindJsonField(std::span<const JsonField> fields, std::string_view key) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].key == key) return static_cast<int>(i);
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (LowerCaseEquals(fields[i].key, key)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace repowatch
