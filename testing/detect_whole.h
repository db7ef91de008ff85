// Kind detection and reading of a document held whole in memory: the reference that the
// stream forms of feed/detect/detect.h are compared with.
#ifndef REPOWATCH_TESTING_DETECT_WHOLE_H_
#define REPOWATCH_TESTING_DETECT_WHOLE_H_

#include <string_view>
#include <vector>

#include "feed/detect/detect.h"
#include "feed/detect/read_feed.h"
#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Classifies a whole document by its first significant bytes. Never fails: every doubt is
// kUnknown. A "{" gives kJSON only when the first JSON value is well-formed.
FeedKind DetectFeedKind(std::string_view bytes);

// ReadFeed of the whole of a loaded document, every entry kept.
Result<std::vector<FeedEntry>> ReadFeed(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_DETECT_WHOLE_H_
