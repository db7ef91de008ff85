// ASCII character classes and digit values: the one copy every module uses. Bytes of 0x80
// and above belong to no class here.
#ifndef REPOWATCH_UTIL_ASCII_H_
#define REPOWATCH_UTIL_ASCII_H_

namespace repowatch {

inline constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline constexpr bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline constexpr bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
inline constexpr bool IsAsciiAlpha(char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
inline constexpr bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }

// The characters a URL never needs to escape: letters, digits and "-._~".
inline constexpr bool IsUrlUnreserved(char c) {
  return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// The URL sub-delimiters "!$&'()*+,;=", which a path, query or fragment may hold unescaped.
inline constexpr bool IsUrlSubDelimiter(char c) {
  switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=': return true;
    default: return false;
  }
}

// Tab, line feed, form feed, carriage return and space: white space as the Encoding and
// HTML standards define it.
inline constexpr bool IsAsciiWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// `c` with A-Z turned to lower case; every other byte unchanged.
inline constexpr char ToLowerAscii(char c) {
  return IsAsciiUpper(c) ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The value of `c` as a digit of `base` (2 to 36; letters in either case), or -1 when `c`
// is not a digit of that base.
inline constexpr int DigitValue(char c, int base) {
  int value = -1;
  if (IsAsciiDigit(c)) {
    value = c - '0';
  } else if (IsAsciiAlpha(c)) {
    value = ToLowerAscii(c) - 'a' + 10;
  }
  return value < base ? value : -1;
}

inline constexpr bool IsAsciiHexDigit(char c) { return DigitValue(c, 16) >= 0; }

// The value of hex digit `c` (0 to 15), or -1 when `c` is none.
inline constexpr int HexDigitValue(char c) { return DigitValue(c, 16); }

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_ASCII_H_
