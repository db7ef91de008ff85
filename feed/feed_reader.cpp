#include "feed/feed_reader.h"

#include <utility>

#include "feed/detect/detect.h"

namespace repowatch {

FeedReader::FeedReader(std::string user_agent) : userAgent(std::move(user_agent)) {}

Result<std::vector<FeedEntry>> FeedReader::FetchFeed(std::string_view link, size_t dated_limit) {
  Result<LoadedDocument> document = client_.Get(link, userAgent);
  if (!document) return Fail(document.error().message);
  MemoryDocumentStream body(*document);
  return ReadFeed(body, dated_limit);
}

}  // namespace repowatch
