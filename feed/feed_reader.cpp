#include "feed/feed_reader.h"

#include <utility>

namespace repowatch {

FeedReader::FeedReader(std::string user_agent) : userAgent(std::move(user_agent)) {}

// Placeholder until feed retrieval is in.
Result<std::vector<FeedEntry>> FeedReader::FetchFeed(std::string_view) {
  return Fail("feed retrieval is not available in this build");
}

}  // namespace repowatch
