// What kind detection shares with the JSON Feed reader, which detects its own kind as it
// reads: the bytes passed over before a document's first significant byte, and the failure
// of a document of no known kind.
#ifndef REPOWATCH_FEED_DETECTION_H_
#define REPOWATCH_FEED_DETECTION_H_

namespace repowatch {

inline constexpr char kFeedKindNotDetected[] = "Failed to detect feed type";

// White space, NUL and the bytes of the UTF-8, UTF-16 and UTF-32 byte order marks: the bytes
// that kind detection passes over before the first significant one. `c` is a byte (0 to 255)
// or -1 for the end of input, which is not passed over.
inline bool IsSkippedLeadingByte(int c) {
  switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x20:
    case 0xBB:
    case 0xBF:
    case 0xEF:
    case 0xFE:
    case 0xFF: return true;
    default: return false;
  }
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECTION_H_
