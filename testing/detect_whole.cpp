/*
 * Decides the feed kind from the first significant byte, checking the JSON value after a "{" and
 * the root element after a "<"; whole-document reading goes through a memory stream into the
 * stream form of ReadFeed.
 */
#include "testing/detect_whole.h"

#include "feed/detection.h"
#include "feed/xml/xml_pull_reader.h"
#include "testing/json_scan.h"

namespace repowatch {

FeedKind DetectFeedKind(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size() && IsSkippedLeadingByte(static_cast<unsigned char>(bytes[start]))) {
    ++start;
  }
  // Nothing but skipped bytes, or no bytes; returning here keeps rest[0] below in range.
  if (start == bytes.size()) return FeedKind::kUnknown;
  std::string_view rest = bytes.substr(start);
  if (rest[0] == '{') return StartsWithJsonValue(rest) ? FeedKind::kJSON : FeedKind::kUnknown;
  if (rest[0] != '<') return FeedKind::kUnknown;

  XmlPullReader reader(rest);
  if (!reader.FindRoot()) return FeedKind::kUnknown;
  return KindOfRoot(reader.local());
}

Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument& document) {
  MemoryDocumentStream stream(document);
  return ReadFeed(stream, kAllEntries);
}

}  // namespace repowatch
