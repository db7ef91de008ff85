// Reading a fetched document with the reader of its kind.
#ifndef REPOWATCH_FEED_DETECT_READ_FEED_H_
#define REPOWATCH_FEED_DETECT_READ_FEED_H_

#include <cstddef>
#include <vector>

#include "feed/detect/detect.h"
#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads `document` from its first byte with the reader of `kind` (not kUnknown), keeping
// the first `dated_limit` dated entries (KeepFirstDated; kAllEntries: every entry).
Result<std::vector<FeedEntry>> ReadFeedOfKind(FeedKind kind, DocumentStream& document,
                                              size_t dated_limit);

// Detects the document's kind and reads it with the reader of that kind, pulling each byte
// of `document` once. Returns what the full reading returns, cut by KeepFirstDated: its
// first `dated_limit` dated entries (kAllEntries: every entry, undated ones included). Fails with "Failed to detect feed type" for
// an unknown kind, else with the reader's error, exactly as the full reading does.
Result<std::vector<FeedEntry>> ReadFeed(DocumentStream& document, size_t dated_limit);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECT_READ_FEED_H_
