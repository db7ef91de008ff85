#include "report/records.h"

#include "feed/feed_reader.h"

namespace repowatch {

namespace {

// Fetches the entries, printing the error line on failure.
Result<std::vector<FeedEntry>> FetchAndReport(std::string_view link, std::ostream& out,
                                              const FetchFeedFunction& fetch) {
  Result<std::vector<FeedEntry>> entries = fetch(link);
  if (!entries) out << entries.error().message << "\n";
  return entries;
}

}  // namespace

Result<std::vector<FeedEntry>> FetchWithNewReader(std::string_view link) {
  return FeedReader().FetchFeed(link);
}

Result<std::vector<Release>> GetReleases(std::string_view link, std::ostream& out,
                                         const FetchFeedFunction& fetch) {
  Result<std::vector<FeedEntry>> entries = FetchAndReport(link, out, fetch);
  if (!entries) return std::unexpected(std::move(entries.error()));
  std::vector<Release> releases;
  for (FeedEntry& entry : *entries) {
    if (!entry.published) continue;
    releases.push_back(Release{std::move(entry.title), std::move(entry.content),
                               std::move(entry.link), *entry.published});
  }
  return releases;
}

Result<std::vector<Commit>> GetCommits(std::string_view link, std::ostream& out,
                                       const FetchFeedFunction& fetch) {
  Result<std::vector<FeedEntry>> entries = FetchAndReport(link, out, fetch);
  if (!entries) return std::unexpected(std::move(entries.error()));
  std::vector<Commit> commits;
  for (FeedEntry& entry : *entries) {
    if (!entry.published) continue;
    commits.push_back(Commit{std::move(entry.title), std::move(entry.link), *entry.published});
  }
  return commits;
}

}  // namespace repowatch
