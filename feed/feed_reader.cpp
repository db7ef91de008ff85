#include "feed/feed_reader.h"

#include <memory>
#include <utility>

#include "feed/detect/read_feed.h"

namespace repowatch {

FeedReader::FeedReader(FeedClientLimits limits, std::string user_agent)
    : user_agent_(std::move(user_agent)), client_(limits) {}

Result<std::vector<FeedEntry>> FeedReader::FetchFeed(std::string_view link, size_t dated_limit) {
  // The body is read as the reader pulls it; the transfer ends with the stream.
  Result<std::unique_ptr<DocumentStream>> body = client_.Open(link, user_agent_);
  if (!body) return Fail(body.error().message);
  return ReadFeed(**body, dated_limit);
}

}  // namespace repowatch
