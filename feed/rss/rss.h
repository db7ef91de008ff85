// RSS 0.9x, 1.0 and 2.0 documents.
#ifndef REPOWATCH_FEED_RSS_RSS_H_
#define REPOWATCH_FEED_RSS_RSS_H_

#include <cstddef>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads the items of an RSS document: the last channel's items, then the root-level items,
// up to and including the `dated_limit`-th dated one (kAllEntries: all of them). The rest of
// the document is only validated: it fails the read exactly where reading it whole would,
// with the same text.
Result<std::vector<FeedEntry>> ReadRssFeed(DocumentStream& document, size_t dated_limit);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_RSS_RSS_H_
