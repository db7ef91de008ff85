/*
 * Adapts FeedReader to the fetch signature; the returned function holds its own copy of the
 * limits.
 */
#include "report/fetch_feed.h"

#include "feed/feed_reader.h"

namespace repowatch {

FetchFeedFunction FetchWithNewReaders(FeedClientLimits limits) {
  return [limits](std::string_view link, size_t dated_limit) {
    return FeedReader(limits).FetchFeed(link, dated_limit);
  };
}

}  // namespace repowatch
