// The byte tables and block-at-a-time loops that the JSON string readers share.
#ifndef REPOWATCH_FEED_JSON_JSON_STRING_BLOCKS_H_
#define REPOWATCH_FEED_JSON_JSON_STRING_BLOCKS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/ascii.h"
#include "util/word_scan.h"

namespace repowatch {
namespace json_blocks {

// Byte classes inside strings: kEndsRun stops the decoding copy loop (quote, backslash);
// kEndsStrictRun stops the strict loop, which also refuses raw control bytes.
inline constexpr uint8_t kEndsRun = 1;
inline constexpr uint8_t kEndsStrictRun = 2;

constexpr std::array<uint8_t, 256> MakeStringClasses() {
  std::array<uint8_t, 256> classes{};
  for (size_t c = 0; c < 0x20; ++c) classes[c] = kEndsStrictRun;
  classes['"'] = kEndsRun | kEndsStrictRun;
  classes['\\'] = kEndsRun | kEndsStrictRun;
  return classes;
}

inline constexpr std::array<uint8_t, 256> kStringClasses = MakeStringClasses();

// The helpers of the string loops are forced inline: they run once per escape or per block,
// and a call there costs as much as the work.

// String bytes are looked at a block at a time: 16 with SSE2, else 8 in a 64-bit word.
#if defined(__SSE2__)
inline constexpr size_t kBlockBytes = 16;

// The index of the first of the kBlockBytes bytes at `bytes` whose class is in `run_class`
// (kEndsRun or kEndsStrictRun), or kBlockBytes when there is none.
[[gnu::always_inline]] inline size_t FirstRunEndInBlock(const char* bytes, uint8_t run_class) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                              _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')));
  if (run_class == kEndsStrictRun) {
    // A byte is below 0x20 when its unsigned minimum with 0x1F is itself.
    ends = _mm_or_si128(ends, _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block));
  }
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ends)) | (1u << kBlockBytes);
  return static_cast<size_t>(std::countr_zero(mask));
}
#else
inline constexpr size_t kBlockBytes = kScanWordBytes;

// A machine word at a time (util/word_scan.h).
[[gnu::always_inline]] inline size_t FirstRunEndInBlock(const char* bytes, uint8_t run_class) {
  const ScanWord word = LoadScanWord(bytes);
  ScanWord mask = BytesEqualTo(word, '"') | BytesEqualTo(word, '\\');
  if (run_class == kEndsStrictRun) mask |= BytesBelow(word, 0x20);
  if constexpr (std::endian::native == std::endian::little) {
    return FirstMarkedByte(mask);  // kBlockBytes when mask is 0
  } else {
    // Where the first byte loads into the top of the word, borrows can mark bytes before
    // the first real one: look at the bytes themselves.
    if (mask == 0) return kBlockBytes;
    size_t i = 0;
    while (!(kStringClasses[static_cast<unsigned char>(bytes[i])] & run_class)) ++i;
    return i;
  }
}
#endif

// The index of the first byte at or after `at` whose class is in `run_class`, or `size`
// when there is none.
[[gnu::always_inline]] inline size_t FindRunEnd(const char* data, size_t size, size_t at,
                                                uint8_t run_class) {
  while (size - at >= kBlockBytes) {
    size_t length = FirstRunEndInBlock(data + at, run_class);
    if (length < kBlockBytes) return at + length;
    at += kBlockBytes;
  }
  while (at < size && !(kStringClasses[static_cast<unsigned char>(data[at])] & run_class)) ++at;
  return at;
}

// Hex digit values, -1 for any other byte: HexDigitValue as a table, for the escape loop.
constexpr std::array<int8_t, 256> MakeHexValues() {
  std::array<int8_t, 256> values{};
  for (size_t c = 0; c < 256; ++c) {
    values[c] = static_cast<int8_t>(HexDigitValue(static_cast<char>(c)));
  }
  return values;
}

inline constexpr std::array<int8_t, 256> kHexValues = MakeHexValues();

// The value of the 4 hex digits at `digits`, or -1 when one is not a hex digit.
[[gnu::always_inline]] inline int Hex4(const char* digits) {
  int a = kHexValues[static_cast<unsigned char>(digits[0])];
  int b = kHexValues[static_cast<unsigned char>(digits[1])];
  int c = kHexValues[static_cast<unsigned char>(digits[2])];
  int d = kHexValues[static_cast<unsigned char>(digits[3])];
  if ((a | b | c | d) < 0) return -1;
  return (a << 12) | (b << 8) | (c << 4) | d;
}

// The byte that a one-letter escape stands for ("\\n" is a line feed), 0 for letters that
// are no such escape ("u" included).
constexpr std::array<char, 256> MakeSimpleEscapes() {
  std::array<char, 256> escapes{};
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  escapes['/'] = '/';
  escapes['b'] = '\b';
  escapes['f'] = '\f';
  escapes['n'] = '\n';
  escapes['r'] = '\r';
  escapes['t'] = '\t';
  return escapes;
}

inline constexpr std::array<char, 256> kSimpleEscapes = MakeSimpleEscapes();

}  // namespace json_blocks
}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_STRING_BLOCKS_H_
