#include "feed/atom/atom.h"
#include "feed/detect/detect.h"
#include "feed/json/json_feed.h"
#include "feed/rss/rss.h"

namespace repowatch {

Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument& document) {
  switch (DetectFeedKind(document.bytes)) {
    case FeedKind::kAtom:
      return ReadAtomEntries(document);
    case FeedKind::kRSS:
      return ReadRssFeed(document);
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
