// Byte search a machine word at a time: eight bytes on a 64-bit target, four on the 32-bit
// ones, where 64-bit arithmetic would take two registers and twice the work.
//
// Each mask below has the high bit set in the bytes of a word that match, and possibly in
// bytes after the first match (the borrows of the subtractions run from a matching byte
// towards the more significant ones). On a little-endian target the lowest marked byte is
// therefore always the first true match in memory order; on a big-endian one the caller
// looks at the bytes themselves once a mask is not zero.
#ifndef REPOWATCH_UTIL_WORD_SCAN_H_
#define REPOWATCH_UTIL_WORD_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace repowatch {

using ScanWord = uintptr_t;
inline constexpr size_t kScanWordBytes = sizeof(ScanWord);
inline constexpr ScanWord kScanOnes = ~ScanWord{0} / 0xFF;  // 0x01 in every byte
inline constexpr ScanWord kScanHighBits = kScanOnes * 0x80;

// The word at `bytes` (any alignment), its first byte in memory order first.
inline ScanWord LoadScanWord(const void* bytes) {
  ScanWord word;
  std::memcpy(&word, bytes, kScanWordBytes);
  return word;
}

// Marks the bytes of `word` equal to `value`.
inline ScanWord BytesEqualTo(ScanWord word, unsigned char value) {
  const ScanWord x = word ^ (kScanOnes * value);
  return (x - kScanOnes) & ~x & kScanHighBits;
}

// Marks the bytes of `word` below `limit` (at most 0x80).
inline ScanWord BytesBelow(ScanWord word, unsigned char limit) {
  return (word - kScanOnes * limit) & ~word & kScanHighBits;
}

// Marks the bytes of `word` at 0x80 and above (exactly those).
inline ScanWord BytesFrom0x80(ScanWord word) { return word & kScanHighBits; }

// On a little-endian target, the index of the first byte `mask` marks; kScanWordBytes when
// it marks none.
inline size_t FirstMarkedByte(ScanWord mask) {
  return static_cast<size_t>(std::countr_zero(mask)) / 8;
}

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_WORD_SCAN_H_
