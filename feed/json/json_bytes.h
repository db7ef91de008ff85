// The byte classes of JSON's grammar, for bytes read as ints: 0-255, or -1 past the end.
#ifndef REPOWATCH_FEED_JSON_JSON_BYTES_H_
#define REPOWATCH_FEED_JSON_JSON_BYTES_H_

#include "util/ascii.h"

namespace repowatch {

// JSON's white space: space, tab, line feed and carriage return. Not IsAsciiWhitespace: a
// form feed is no white space in JSON.
inline constexpr bool IsJsonSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether `c` (a byte, or -1 past the end) is an ASCII digit.
inline constexpr bool IsJsonDigit(int c) { return IsAsciiDigit(static_cast<char>(c)); }

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_BYTES_H_
