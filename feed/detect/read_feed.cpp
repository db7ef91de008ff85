#include "feed/detect/detect.h"

namespace repowatch {

// Placeholder until the feed readers are in: no document is recognised yet.
FeedKind DetectFeedKind(std::string_view) { return FeedKind::kUnknown; }

Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument&) {
  return Fail("Failed to detect feed type");
}

}  // namespace repowatch
