// One entry of a feed, whatever the feed's kind.
#ifndef REPOWATCH_FEED_FEED_ENTRY_H_
#define REPOWATCH_FEED_FEED_ENTRY_H_

#include <optional>
#include <string>

#include "feed/instant.h"

namespace repowatch {

struct FeedEntry {
  std::string title;
  std::string content;
  std::string link;
  std::optional<Instant> published;

  friend bool operator==(const FeedEntry&, const FeedEntry&) = default;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FEED_ENTRY_H_
