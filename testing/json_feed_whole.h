// The JSON Feed decoder that reads a document held whole in memory. The tests keep it as the
// plain reading that the streaming reader is compared with; the tool itself does not use it.
#ifndef REPOWATCH_TESTING_JSON_FEED_WHOLE_H_
#define REPOWATCH_TESTING_JSON_FEED_WHOLE_H_

#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Decodes a JSON Feed document into entries, one per non-null member of "items", every entry
// kept. No kind detection: the document need not be well-formed, and "null" gives no entries.
// A stream failure is ignored: the bytes that arrived are the whole document.
Result<std::vector<FeedEntry>> ReadJsonFeedWhole(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_JSON_FEED_WHOLE_H_
