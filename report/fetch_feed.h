// The fetch that the records operations are given: the one seam between the report and
// the feed reader.
#ifndef REPOWATCH_REPORT_FETCH_FEED_H_
#define REPOWATCH_REPORT_FETCH_FEED_H_

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "feed/feed_entry.h"
#include "feed/fetch/feed_client_limits.h"
#include "util/error.h"

namespace repowatch {

// Fetches and reads the feed at a link into its entries: the first `dated_limit` with a
// published instant (kAllEntries: all of them, undated ones included). Tests pass doubles.
using FetchFeedFunction =
    std::function<Result<std::vector<FeedEntry>>(std::string_view link, size_t dated_limit)>;

// The tool's fetch: each call builds a FeedReader of its own with `limits` (and so a feed
// client of its own), uses it for that one FetchFeed, and drops it.
FetchFeedFunction FetchWithNewReaders(FeedClientLimits limits);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_FETCH_FEED_H_
