// Recognising a fetched document's kind by its content.
#ifndef REPOWATCH_FEED_DETECT_DETECT_H_
#define REPOWATCH_FEED_DETECT_DETECT_H_

#include <string_view>

#include "feed/detect/document_start.h"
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

}  // namespace repowatch

#endif  // REPOWATCH_FEED_DETECT_DETECT_H_
