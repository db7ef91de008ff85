#include "feed/atom/atom.h"
#include "feed/detect/detect.h"
#include "feed/json/json_feed.h"
#include "feed/rss/rss.h"

namespace repowatch {

Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument& document) {
  switch (DetectFeedKind(document.bytes)) {
    case FeedKind::kAtom: {
      MemoryDocumentStream stream(document);
      return ReadAtomEntries(stream, kAllEntries);
    }
    case FeedKind::kRSS: {
      MemoryDocumentStream stream(document);
      return ReadRssFeed(stream, kAllEntries);
    }
    case FeedKind::kJSON: {
      MemoryDocumentStream stream(document);
      return ReadJsonFeed(stream, kAllEntries);
    }
    case FeedKind::kUnknown:
      break;
  }
  return Fail("Failed to detect feed type");
}

}  // namespace repowatch
