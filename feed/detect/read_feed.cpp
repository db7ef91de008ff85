/*
 * Wraps the stream in a DocumentStart, detects the kind on it and passes that same wrapper to the
 * reader of the kind.
 */
#include "feed/detect/read_feed.h"

#include "feed/atom/atom.h"
#include "feed/detect/detect.h"
#include "feed/detect/document_start.h"
#include "feed/detection.h"
#include "feed/json/json_feed.h"
#include "feed/rss/rss.h"

namespace repowatch {

Result<std::vector<FeedEntry>> ReadFeedOfKind(FeedKind kind, DocumentStream& document,
                                              size_t dated_limit) {
  switch (kind) {
    case FeedKind::kAtom: return ReadAtomFeed(document, dated_limit);
    case FeedKind::kRSS: return ReadRssFeed(document, dated_limit);
    case FeedKind::kJSON: return ReadJsonFeed(document, dated_limit);
    case FeedKind::kUnknown: break;
  }
  // Reached for kUnknown, so an "html" root gives an error and not an empty list.
  return Fail(kFeedKindNotDetected);
}

Result<std::vector<FeedEntry>> ReadFeed(DocumentStream& document, size_t dated_limit) {
  DocumentStart start(document);
  RW_ASSIGN_OR_RETURN(const FeedKind kind, DetectFeedKind(start));
  // Must pass start: document has already given up the bytes that detection pulled.
  return ReadFeedOfKind(kind, start, dated_limit);
}

}  // namespace repowatch
