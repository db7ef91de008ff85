// Small text helpers shared by the modules.
#ifndef REPOWATCH_UTIL_STRINGS_H_
#define REPOWATCH_UTIL_STRINGS_H_

#include <string>
#include <string_view>

#include "util/ascii.h"

namespace repowatch {

// `text` with ASCII letters A-Z turned to lower case; other bytes unchanged.
std::string LowerAscii(std::string_view text);

// Whether `a` and `b` are equal when ASCII letters are compared without regard to case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// `text` without white space at either end, white space as Unicode defines it (ASCII
// space, tab, LF, VT, FF, CR, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000), read from UTF-8.
std::string_view TrimUnicodeSpace(std::string_view text);

// A short name lower-cased (ASCII letters) into a buffer of its own, so that matching it
// against known names needs no allocation. A name longer than the buffer (longer than any
// name it is matched against) comes back empty, which matches none.
class LowerName {
 public:
  explicit LowerName(std::string_view name) {
    if (name.size() > sizeof buffer_) return;
    for (char c : name) buffer_[size_++] = ToLowerAscii(c);
  }
  std::string_view view() const { return std::string_view(buffer_, size_); }

 private:
  char buffer_[24];
  size_t size_ = 0;
};

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_STRINGS_H_
