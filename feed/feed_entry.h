// One entry of a feed, whatever the feed's kind.
#ifndef REPOWATCH_FEED_FEED_ENTRY_H_
#define REPOWATCH_FEED_FEED_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "feed/instant.h"

namespace repowatch {

struct FeedEntry {
  std::string title;
  std::string content;
  std::string link;
  std::optional<Instant> published;

  friend bool operator==(const FeedEntry&, const FeedEntry&) = default;
};

// A count of dated entries to keep that keeps them all: the full reading.
inline constexpr size_t kAllEntries = SIZE_MAX;

// Cuts `entries` just after its `dated_limit`-th entry with a published instant; the whole
// list stays when it has fewer, and none stays when `dated_limit` is 0. A reader given a
// dated limit returns what its full reading returns, cut so.
inline void KeepThroughDated(std::vector<FeedEntry>* entries, size_t dated_limit) {
  if (dated_limit == 0) {
    entries->clear();
    return;
  }
  size_t dated = 0;
  for (size_t i = 0; i < entries->size(); ++i) {
    if ((*entries)[i].published && ++dated == dated_limit) {
      entries->resize(i + 1);
      return;
    }
  }
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FEED_ENTRY_H_
