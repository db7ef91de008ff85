#include "util/quote.h"

#include "util/utf8.h"

namespace repowatch {

namespace {

const char kHex[] = "0123456789abcdef";

void AppendHex(std::string* out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out->push_back(kHex[(value >> shift) & 0xF]);
}

// Printable: graphic characters and the ASCII space. Treated as not printable: controls,
// spaces other than U+0020, line and paragraph separators, format characters, private use
// and non-characters.
bool IsPrintable(int c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x7F) return true;
  if (c < 0xA0) return false;                // C1 controls
  if (c == 0xA0 || c == 0xAD) return false;  // no-break space, soft hyphen
  if (c == 0x061C || c == 0x180E || c == 0x1680) return false;
  if (c >= 0x2000 && c <= 0x200F) return false;  // spaces, zero-width and direction marks
  if (c >= 0x2028 && c <= 0x202F) return false;  // separators, embeddings, narrow space
  if (c >= 0x205F && c <= 0x206F) return false;  // medium space, invisible operators
  if (c == 0x3000 || c == 0xFEFF) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;  // private use
  if (c >= 0xFFF9 && c <= 0xFFFB) return false;  // interlinear annotation
  if ((c & 0xFFFE) == 0xFFFE) return false;      // non-characters
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  if (c >= 0xE0000 && c <= 0xE007F) return false;  // tags
  if (c >= 0xF0000) return false;                  // private use planes
  return true;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    int length;
    int c = DecodeUtf8(text.substr(i), &length);
    if (c < 0) {
      out += "\\x";
      AppendHex(&out, static_cast<unsigned char>(text[i]), 2);
      i += 1;
      continue;
    }
    i += static_cast<size_t>(length);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\a': out += "\\a"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\v': out += "\\v"; continue;
      default: break;
    }
    if (IsPrintable(c)) {
      out.append(text.substr(i - static_cast<size_t>(length), static_cast<size_t>(length)));
    } else if (c < 0x80) {
      out += "\\x";
      AppendHex(&out, static_cast<unsigned>(c), 2);
    } else if (c < 0x10000) {
      out += "\\u";
      AppendHex(&out, static_cast<unsigned>(c), 4);
    } else {
      out += "\\U";
      AppendHex(&out, static_cast<unsigned>(c), 8);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace repowatch
