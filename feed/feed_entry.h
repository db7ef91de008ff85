// One entry of a feed, whatever the feed's kind.
#ifndef REPOWATCH_FEED_FEED_ENTRY_H_
#define REPOWATCH_FEED_FEED_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// What a reader given `dated_limit` returns in place of its full reading `*entries`: the
// first `dated_limit` entries that have a published instant, in order, and no undated entry
// (the records keep only dated ones, so undated entries would cost memory for nothing). With
// kAllEntries the full reading stays whole, undated entries included.
inline void KeepFirstDated(std::vector<FeedEntry>* entries, size_t dated_limit) {
  if (dated_limit == kAllEntries) return;
  size_t kept = 0;
  for (size_t i = 0; i < entries->size() && kept < dated_limit; ++i) {
    if ((*entries)[i].published) {
      if (kept != i) (*entries)[kept] = std::move((*entries)[i]);
      ++kept;
    }
  }
  entries->resize(kept);
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FEED_ENTRY_H_
