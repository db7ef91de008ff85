// Base64 decoding for Atom text constructs that carry binary content.
#include "feed/text/base64.h"

#include <algorithm>
#include <cstdint>

#include "util/ascii.h"

namespace repowatch {
namespace {

constexpr int SextetOfChar(char c) {
  if (IsAsciiUpper(c)) return c - 'A';
  if (IsAsciiLower(c)) return c - 'a' + 26;
  if (IsAsciiDigit(c)) return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The sextet of each byte value, -1 outside the alphabet: a table, since certificate bundles
// put hundreds of kilobytes through this loop.
struct SextetTable {
  int8_t value[256];
  constexpr SextetTable() : value() {
    for (int b = 0; b < 256; ++b) value[b] = static_cast<int8_t>(SextetOfChar(static_cast<char>(b)));
  }
};
constexpr SextetTable kSextets;

int SextetOf(char c) { return kSextets.value[static_cast<unsigned char>(c)]; }

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  return DecodeBase64Prefix(text, std::string::npos);
}

std::optional<std::string> DecodeBase64Prefix(std::string_view text, size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size() / 4 * 3, max_bytes + 2));
  uint32_t group = 0;   // sextets of the current quantum
  int filled = 0;       // sextets in `group`
  int padding = 0;      // "=" seen so far; only more "=" may follow one
  if (max_bytes == 0) return out;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '=') {
      // Padding completes a quantum holding two or three sextets.
      if (filled + padding < 2) return std::nullopt;
      ++padding;
      if (filled + padding > 4) return std::nullopt;
      continue;
    }
    if (padding > 0) return std::nullopt;
    int sextet = SextetOf(c);
    if (sextet < 0) return std::nullopt;
    group = (group << 6) | static_cast<uint32_t>(sextet);
    if (++filled == 4) {
      out.push_back(static_cast<char>(group >> 16));
      out.push_back(static_cast<char>(group >> 8));
      out.push_back(static_cast<char>(group));
      group = 0;
      filled = 0;
      if (out.size() >= max_bytes) return out;
    }
  }
  if (padding == 0) {
    if (filled != 0) return std::nullopt;
    return out;
  }
  if (filled + padding != 4) return std::nullopt;
  if (filled == 2) {
    out.push_back(static_cast<char>(group >> 4));
  } else {
    out.push_back(static_cast<char>(group >> 10));
    out.push_back(static_cast<char>(group >> 2));
  }
  return out;
}

}  // namespace repowatch
