// KeptEntries: the entries a reader given a dated-entry limit keeps, gathered as it reads.
#ifndef REPOWATCH_FEED_KEPT_ENTRIES_H_
#define REPOWATCH_FEED_KEPT_ENTRIES_H_

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

#include "feed/feed_entry.h"

namespace repowatch {

// The first `dated_limit` entries with a published instant, in document order: what
// KeepFirstDated leaves of the whole list (which, for kAllEntries, is every entry, undated
// ones included). Once full(), a reader only validates what follows.
class KeptEntries {
 public:
  explicit KeptEntries(size_t dated_limit) : dated_limit_(dated_limit) {}

  // Whether the limit's dated entry is in (at once for a limit of 0).
  bool full() const { return dated_ == dated_limit_; }
  // Takes `entry` (an undated one only for kAllEntries); only before full().
  void Add(FeedEntry entry) {
    assert(!full());
    if (entry.published) {
      ++dated_;
    } else if (dated_limit_ != kAllEntries) {
      return;
    }
    entries_.push_back(std::move(entry));
    assert(dated_ <= dated_limit_);
  }
  std::vector<FeedEntry>& entries() { return entries_; }

 private:
  size_t dated_limit_;
  size_t dated_ = 0;  // entries_ holding a published instant; never above dated_limit_
  std::vector<FeedEntry> entries_;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_KEPT_ENTRIES_H_
