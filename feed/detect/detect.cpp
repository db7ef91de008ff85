#include "feed/detect/detect.h"

#include "feed/json/json_feed.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/strings.h"

namespace repowatch {

namespace {

// White space, NUL and the bytes of the UTF-8, UTF-16 and UTF-32 byte order marks.
bool IsSkippedLeadingByte(unsigned char c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case 0x20:
    case 0xBB: case 0xBF: case 0xEF: case 0xFE: case 0xFF:
      return true;
    default:
      return false;
  }
}

}  // namespace

FeedKind DetectFeedKind(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size() && IsSkippedLeadingByte(static_cast<unsigned char>(bytes[start]))) {
    ++start;
  }
  if (start == bytes.size()) return FeedKind::kUnknown;
  std::string_view rest = bytes.substr(start);
  if (rest[0] == '{') return StartsWithJsonValue(rest) ? FeedKind::kJSON : FeedKind::kUnknown;
  if (rest[0] != '<') return FeedKind::kUnknown;

  XmlPullReader reader(rest);
  if (!reader.FindRoot()) return FeedKind::kUnknown;
  std::string root = LowerAscii(reader.local());
  if (root == "rss" || root == "rdf") return FeedKind::kRSS;
  if (root == "feed") return FeedKind::kAtom;
  return FeedKind::kUnknown;
}

}  // namespace repowatch
