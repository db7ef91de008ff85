// Recognising a fetched document's kind by its content, and reading it.
#ifndef REPOWATCH_FEED_DETECT_DETECT_H_
#define REPOWATCH_FEED_DETECT_DETECT_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "feed/detect/document_start.h"
#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

enum class FeedKind { kUnknown, kAtom, kRSS, kJSON };

// The kind an XML document's root element names by its local name (any letter case): "rss"
// or "rdf" kRSS, "feed" kAtom, anything else kUnknown.
FeedKind KindOfRoot(std::string_view local);

// Classifies a document as it is read from `start`, reading no further than the root's
// start tag (XML) or the first significant byte: a "{" gives kJSON, and the JSON Feed reader
// refuses a document whose first value is not well-formed JSON itself. Fails only with
// kDocumentStartTooLong; afterwards `start` is ready to be replayed to the reader.
Result<FeedKind> DetectFeedKind(DocumentStart& start);

// Reads `document` from its first byte with the reader of `kind` (not kUnknown), keeping
// the first `dated_limit` dated entries (KeepFirstDated; kAllEntries: every entry).
Result<std::vector<FeedEntry>> ReadFeedOfKind(FeedKind kind, DocumentStream& document, size_t dated_limit);

// Detects the document's kind and reads it with the reader of that kind, pulling each byte
// of `document` once. Returns what the full reading returns, cut by KeepFirstDated: its
// first `dated_limit` dated entries (kAllEntries: every entry, undated ones included). Fails with "Failed to detect feed type" for
// an unknown kind, else with the reader's error, exactly as the full reading does.
Result<std::vector<FeedEntry>> ReadFeed(DocumentStream& document, size_t dated_limit);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECT_DETECT_H_
