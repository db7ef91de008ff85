// JSON Feed documents.
#ifndef REPOWATCH_FEED_JSON_JSON_FEED_H_
#define REPOWATCH_FEED_JSON_JSON_FEED_H_

#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// Whether `bytes` begin with one complete, well-formed JSON value (RFC 8259); whatever follows
// that value is not looked at.
bool StartsWithJsonValue(std::string_view bytes);

// Decodes a JSON Feed document into entries, one per non-null member of "items". A stream
// failure is ignored: the bytes that arrived are the whole document.
Result<std::vector<FeedEntry>> ReadJsonFeed(const LoadedDocument& document);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_JSON_JSON_FEED_H_
