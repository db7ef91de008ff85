// Fetching a feed by its link and reading it into entries.
#ifndef REPOWATCH_FEED_FEED_READER_H_
#define REPOWATCH_FEED_FEED_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_entry.h"
#include "feed/fetch/feed_client.h"
#include "util/error.h"

namespace repowatch {

// The product token sent as User-Agent by default.
inline constexpr char kDefaultUserAgent[] = "repowatch/1.0";

class FeedReader {
 public:
  // A reader with its own new feed client of `limits`, for one fetch.
  explicit FeedReader(FeedClientLimits limits, std::string user_agent = kDefaultUserAgent);

  // Fetches `link` with one GET (following redirects), checks the status and reads the body
  // into entries in document order: its first `dated_limit` entries with a published
  // instant (kAllEntries: every entry, undated ones included). Fails with one message text; no partial
  // list. A body that broke off part-way is still read as far as it arrived: a reader that
  // needs more of it fails with the transfer's failure text.
  Result<std::vector<FeedEntry>> FetchFeed(std::string_view link, size_t dated_limit = kAllEntries);

  // The text sent as the User-Agent header value.
  const std::string& user_agent() const { return user_agent_; }

 private:
  std::string user_agent_;
  FeedClient client_;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FEED_READER_H_
