// RSS 0.9x, 1.0 and 2.0 documents.
#ifndef REPOWATCH_FEED_RSS_RSS_H_
#define REPOWATCH_FEED_RSS_RSS_H_

#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads the items of an RSS document: the last channel's items, then the root-level items.
Result<std::vector<FeedEntry>> ReadRssFeed(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_RSS_RSS_H_
