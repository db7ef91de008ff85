#include "report/records.h"

#include <exception>
#include <new>

namespace repowatch {

namespace {

// Fetches the entries, printing the error line on failure. Whatever the fetch throws (memory
// running out on a huge feed, say) becomes a failure here instead of ending the process.
Result<std::vector<FeedEntry>> FetchAndReport(std::string_view link, size_t dated_limit,
                                              std::ostream& out, const FetchFeedFunction& fetch) {
  Result<std::vector<FeedEntry>> entries = [&]() -> Result<std::vector<FeedEntry>> {
    try {
      return fetch(link, dated_limit);
    } catch (const std::bad_alloc&) {
      return Fail("out of memory");
    } catch (const std::exception& error) {
      return Fail(error.what());
    } catch (...) {
      return Fail("unexpected failure");
    }
  }();
  if (!entries) out << entries.error().message << "\n";
  return entries;
}

Release ReleaseOf(FeedEntry& entry) {
  return Release{std::move(entry.title), std::move(entry.content), std::move(entry.link),
                 *entry.published};
}

Commit CommitOf(FeedEntry& entry) {
  return Commit{std::move(entry.title), std::move(entry.link), *entry.published};
}

// The records of the entries at `link` that have a published instant, in document order.
template <typename Record>
Result<std::vector<Record>> GetRecords(std::string_view link, int32_t count, std::ostream& out,
                                       const FetchFeedFunction& fetch,
                                       Record (*record_of)(FeedEntry&)) {
  const size_t dated_limit = DatedLimitForCount(count);
  RW_ASSIGN_OR_RETURN(std::vector<FeedEntry> entries,
                      FetchAndReport(link, dated_limit, out, fetch));
  std::vector<Record> records;
  for (FeedEntry& entry : entries) {
    if (records.size() == dated_limit) break;
    if (entry.published) records.push_back(record_of(entry));
  }
  return records;
}

}  // namespace

size_t DatedLimitForCount(int32_t count) { return count <= 0 ? 0 : static_cast<size_t>(count); }

Result<std::vector<Release>> GetReleases(std::string_view link, int32_t count, std::ostream& out,
                                         const FetchFeedFunction& fetch) {
  return GetRecords(link, count, out, fetch, ReleaseOf);
}

Result<std::vector<Commit>> GetCommits(std::string_view link, int32_t count, std::ostream& out,
                                       const FetchFeedFunction& fetch) {
  return GetRecords(link, count, out, fetch, CommitOf);
}

}  // namespace repowatch
