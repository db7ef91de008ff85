// Release and commit records: the dated entries of a feed, in document order.
#ifndef REPOWATCH_REPORT_RECORDS_H_
#define REPOWATCH_REPORT_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_entry.h"
#include "feed/instant.h"
#include "report/fetch_feed.h"
#include "util/error.h"

namespace repowatch {

// A release: the title (its tag), content, link and published instant of a dated entry.
struct Release {
  std::string tag;
  std::string content;
  std::string url;
  Instant date;

  friend bool operator==(const Release&, const Release&) = default;
};

// A commit: the title, link and published instant of a dated entry.
struct Commit {
  std::string title;
  std::string url;
  Instant date;

  friend bool operator==(const Commit&, const Commit&) = default;
};

// The dated limit that gives the records a report of `count` blocks shows: `count`, and 0
// (nothing kept, the document still read through and checked) for a count of 0 or less.
size_t DatedLimitForCount(int32_t count);

// Fetches the feed at `link` with `fetch` and maps its first `count` entries that have a published instant
// onto Releases (title, content, link, published), in document order; undated entries are
// skipped, and none are kept for a count of 0 or less. The feed is read through and checked
// whatever the count, so a malformed document fails alike. On a fetch failure prints the
// error's message as a line on `out` and returns that error; an exception thrown by the fetch
// is such a failure ("out of memory" for std::bad_alloc, else its what() text).
Result<std::vector<Release>> GetReleases(std::string_view link, int32_t count, std::ostream& out,
                                         const FetchFeedFunction& fetch);

// The same as GetReleases for Commit records (title, link, published).
Result<std::vector<Commit>> GetCommits(std::string_view link, int32_t count, std::ostream& out,
                                       const FetchFeedFunction& fetch);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_RECORDS_H_
