#include "util/base64.h"

#include <algorithm>
#include <cstdint>

#include "util/ascii.h"

namespace repowatch {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int SextetOfChar(char c) {
  if (IsAsciiUpper(c)) return c - 'A';
  if (IsAsciiLower(c)) return c - 'a' + 26;
  if (IsAsciiDigit(c)) return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// What each byte value is to the decoder: its sextet (0 to 63), -1 outside the alphabet, or
// one of the codes below. A table, since certificate bundles put hundreds of kilobytes
// through this loop.
constexpr int8_t kLineEnd = -2;
constexpr int8_t kPad = -3;
struct SextetTable {
  int8_t value[256];
  constexpr SextetTable() : value() {
    for (int b = 0; b < 256; ++b) {
      char c = static_cast<char>(b);
      value[b] = c == '\r' || c == '\n' ? kLineEnd
                 : c == '='             ? kPad
                                        : static_cast<int8_t>(SextetOfChar(c));
    }
  }
};
constexpr SextetTable kSextets;

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                     static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[group >> 18]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    out.push_back(kAlphabet[(group >> 6) & 0x3F]);
    out.push_back(kAlphabet[group & 0x3F]);
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
  if (rest == 2) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  out.push_back(kAlphabet[group >> 18]);
  out.push_back(kAlphabet[(group >> 12) & 0x3F]);
  out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
  out.push_back('=');
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  return DecodeBase64Prefix(text, std::string::npos);
}

std::optional<std::string> DecodeBase64Prefix(std::string_view text, size_t max_bytes) {
  // Written in place: at most three bytes per four characters, and at most one quantum past
  // `max_bytes`.
  size_t bound = text.size() / 4 * 3;
  if (bound > 2 && max_bytes < bound - 2) bound = max_bytes + 2;
  std::string out(bound, '\0');
  size_t size = 0;     // bytes of `out` written
  uint32_t group = 0;  // sextets of the current quantum
  int filled = 0;      // sextets in `group`
  int padding = 0;     // "=" seen so far; only more "=" may follow one
  if (max_bytes == 0) {
    out.clear();
    return out;
  }
  for (char c : text) {
    int8_t sextet = kSextets.value[static_cast<unsigned char>(c)];
    if (sextet >= 0) {
      if (padding > 0) return std::nullopt;
      group = (group << 6) | static_cast<uint32_t>(sextet);
      if (++filled == 4) {
        out[size] = static_cast<char>(group >> 16);
        out[size + 1] = static_cast<char>(group >> 8);
        out[size + 2] = static_cast<char>(group);
        size += 3;
        group = 0;
        filled = 0;
        if (size >= max_bytes) break;
      }
      continue;
    }
    if (sextet == kLineEnd) continue;
    if (sextet != kPad) return std::nullopt;
    // Padding completes a quantum holding two or three sextets.
    if (filled + padding < 2) return std::nullopt;
    ++padding;
    if (filled + padding > 4) return std::nullopt;
  }
  if (padding == 0) {
    if (filled != 0 && size < max_bytes) return std::nullopt;
  } else {
    if (filled + padding != 4) return std::nullopt;
    if (filled == 2) {
      out[size++] = static_cast<char>(group >> 4);
    } else {
      out[size++] = static_cast<char>(group >> 10);
      out[size++] = static_cast<char>(group >> 2);
    }
  }
  out.resize(size);
  return out;
}

}  // namespace repowatch
