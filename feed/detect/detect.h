// Recognising a fetched document's kind by its content, and reading it.
#ifndef REPOWATCH_FEED_DETECT_DETECT_H_
#define REPOWATCH_FEED_DETECT_DETECT_H_

#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

enum class FeedKind { kUnknown, kAtom, kRSS, kJSON };

// Classifies a document by its first significant bytes. Never fails: every doubt is kUnknown.
FeedKind DetectFeedKind(std::string_view bytes);

// Detects the document's kind and reads it with the reader of that kind. Fails with
// "Failed to detect feed type" for an unknown kind, else with the reader's error.
Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECT_DETECT_H_
