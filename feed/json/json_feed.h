// JSON Feed documents.
#ifndef REPOWATCH_FEED_JSON_JSON_FEED_H_
#define REPOWATCH_FEED_JSON_JSON_FEED_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Reads a JSON Feed document from its first byte, in one pass over the stream, into entries,
// one per non-null member of "items" (a later "items" replaces an earlier one). Kind detection
// is part of the reading: it fails with "Failed to detect feed type" unless, past the leading
// white space, NUL and byte order mark bytes, the document begins with an object that is
// well-formed JSON; a decoding failure met earlier waits for that. A stream failure is
// ignored: the bytes that arrived are the whole document.
// With kAllEntries every entry is kept. Given a `dated_limit`, the entries are the dated ones
// of that reading up to the dated_limit-th (none for 0): entries without a published instant
// are left out, and the items after the last one kept are only checked, failing as the full
// reading does. More than JsonStreamTokenizer::kMaxDepth (10000) levels of objects and
// arrays fail with "<path>Skip: more than 10000 levels of nesting" and the usual excerpts.
Result<std::vector<FeedEntry>> ReadJsonFeed(DocumentStream& document, size_t dated_limit);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_FEED_H_
