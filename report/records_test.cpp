/*
 * Tests how feed entries become release and commit records, with a fake fetch in place of the
 * network. The fake returns a fixed result and logs the arguments it was called with, so a test
 * can check both what was asked for and what came back. Error text is collected in a string stream
 * and compared exactly, which also shows that successful calls print nothing.
 */
#include "report/records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <new>
#include <sstream>
#include <stdexcept>

namespace repowatch {
namespace {

// An entry with a published instant, which is what makes GetRecords keep it.
FeedEntry Dated(std::string title, std::string content, std::string link, int64_t seconds) {
  return FeedEntry{std::move(title), std::move(content), std::move(link), Instant{seconds, 0}};
}

FeedEntry Undated(std::string title) { return FeedEntry{std::move(title), "c", "l", std::nullopt}; }

// A fetch double that serves fixed entries and remembers the links asked for.
struct FakeFetch {
  // Either the entries to serve or a failure, since both convert to Result.
  Result<std::vector<FeedEntry>> result;
  std::vector<std::string> links;
  std::vector<size_t> dated_limits;

  // The returned function holds a pointer to this object, so the fake must outlive it and stay in
  // place while it is used.
  FetchFeedFunction Function() {
    return [this](std::string_view link, size_t dated_limit) {
      links.emplace_back(link);
      dated_limits.push_back(dated_limit);
      // Returned as a copy: the records code moves strings out of the entries it gets, and the
      // stored ones must stay intact for a second call.
      return result;
    };
  }
};

TEST(GetReleasesTest, KeepsDatedEntriesInDocumentOrder) {
  // The two equal v1 entries must both survive, as nothing removes duplicates. v2 with second 200
  // stays ahead of v1 with 100, so the order comes from the feed and not from the dates.
  FakeFetch fetch{std::vector<FeedEntry>{Dated("v2", "notes 2", "L2", 200), Undated("skip"),
                                         Dated("v1", "", "", 100), Dated("v1", "", "", 100)}};
  std::ostringstream out;
  Result<std::vector<Release>> releases = GetReleases("L/releases.atom", 10, out, fetch.Function());
  ASSERT_TRUE(releases.has_value());
  std::vector<Release> want = {Release{"v2", "notes 2", "L2", Instant{200, 0}},
                               Release{"v1", "", "", Instant{100, 0}},
                               Release{"v1", "", "", Instant{100, 0}}};
  EXPECT_EQ(*releases, want);
  EXPECT_EQ(fetch.links, std::vector<std::string>{"L/releases.atom"});
  EXPECT_EQ(out.str(), "");
}

// A Commit has no content field, so the entry's content is dropped.
TEST(GetCommitsTest, MapsTitleLinkAndDateOnly) {
  FakeFetch fetch{
      std::vector<FeedEntry>{Undated("a"), Dated("fix bug", "ignored content", "C1", 5)}};
  std::ostringstream out;
  Result<std::vector<Commit>> commits = GetCommits("L/commits.atom", 10, out, fetch.Function());
  ASSERT_TRUE(commits.has_value());
  EXPECT_EQ(*commits, (std::vector<Commit>{Commit{"fix bug", "C1", Instant{5, 0}}}));
}

// A feed without dated entries is a valid result and not a failure, so nothing is printed for it.
TEST(RecordsTest, EmptyOrUndatedFeedGivesEmptyListWithoutError) {
  for (std::vector<FeedEntry> entries :
       {std::vector<FeedEntry>{}, std::vector<FeedEntry>{Undated("x")}}) {
    FakeFetch fetch{entries};
    std::ostringstream out;
    Result<std::vector<Release>> releases = GetReleases("L", 1, out, fetch.Function());
    ASSERT_TRUE(releases.has_value());
    EXPECT_TRUE(releases->empty());
    Result<std::vector<Commit>> commits = GetCommits("L", 1, out, fetch.Function());
    ASSERT_TRUE(commits.has_value());
    EXPECT_TRUE(commits->empty());
    EXPECT_EQ(out.str(), "");
  }
}

// The count reaches the fetch as its dated limit (0 for a count of 0 or less), and no more
// records than the count come back even from a fetch that kept more entries.
TEST(RecordsTest, CountIsPassedDownAsTheDatedLimit) {
  // The fake ignores the limit and returns five entries, three of them dated. Count 2 therefore
  // tests the cut made after the fetch, where "a" and "b" are kept and "c" is not, while count 5
  // runs out of entries at three.
  struct Case {
    int32_t count;
    size_t want_limit;
    size_t want_records;
  } cases[] = {{1, 1, 1}, {2, 2, 2}, {5, 5, 3}, {0, 0, 0}, {-3, 0, 0}, {INT32_MAX, INT32_MAX, 3}};
  for (const Case& c : cases) {
    FakeFetch fetch{std::vector<FeedEntry>{Undated("u"), Dated("a", "", "", 3), Undated("v"),
                                           Dated("b", "", "", 2), Dated("c", "", "", 1)}};
    std::ostringstream out;
    Result<std::vector<Release>> releases = GetReleases("L", c.count, out, fetch.Function());
    Result<std::vector<Commit>> commits = GetCommits("L", c.count, out, fetch.Function());
    ASSERT_TRUE(releases.has_value() && commits.has_value());
    // Two equal limits are expected because the release call and the commit call went through the
    // same fake.
    EXPECT_EQ(fetch.dated_limits, (std::vector<size_t>{c.want_limit, c.want_limit})) << c.count;
    EXPECT_EQ(releases->size(), c.want_records) << c.count;
    EXPECT_EQ(commits->size(), c.want_records) << c.count;
    // With a count of 1 the leading undated entry must not use up the place; the first record is
    // still "a".
    if (!releases->empty()) {
      EXPECT_EQ((*releases)[0].tag, "a");
    }
  }
}

TEST(RecordsTest, FetchFailureIsPrintedOnceAndReturned) {
  FakeFetch fetch{Fail("http: 404 Not Found")};
  std::ostringstream out;
  Result<std::vector<Release>> releases = GetReleases("L", 1, out, fetch.Function());
  ASSERT_FALSE(releases.has_value());
  EXPECT_EQ(releases.error().message, "http: 404 Not Found");
  EXPECT_EQ(out.str(), "http: 404 Not Found\n");

  // A fresh stream, so that the line printed by the commit call is compared alone.
  std::ostringstream commit_out;
  Result<std::vector<Commit>> commits = GetCommits("L", 1, commit_out, fetch.Function());
  ASSERT_FALSE(commits.has_value());
  EXPECT_EQ(commits.error().message, "http: 404 Not Found");
  EXPECT_EQ(commit_out.str(), "http: 404 Not Found\n");
}

// One case for each kind of handler: bad_alloc gets a fixed text, another standard exception
// supplies its what() text, and a thrown int, which has no text, gets the general message.
TEST(RecordsTest, FetchThatThrowsIsAFailureNotAnAbort) {
  struct Case {
    FetchFeedFunction fetch;
    const char* message;
  } cases[] = {
      {[](std::string_view, size_t) -> Result<std::vector<FeedEntry>> { throw std::bad_alloc(); },
       "out of memory"},
      {[](std::string_view, size_t) -> Result<std::vector<FeedEntry>> {
         throw std::length_error("too long");
       },
       "too long"},
      {[](std::string_view, size_t) -> Result<std::vector<FeedEntry>> { throw 7; },
       "unexpected failure"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Result<std::vector<Release>> releases = GetReleases("L", 1, out, c.fetch);
    ASSERT_FALSE(releases.has_value());
    EXPECT_EQ(releases.error().message, c.message);
    // Compared before GetCommits runs, because that call adds a second line to the same stream.
    EXPECT_EQ(out.str(), std::string(c.message) + "\n");
    Result<std::vector<Commit>> commits = GetCommits("L", 1, out, c.fetch);
    ASSERT_FALSE(commits.has_value());
    EXPECT_EQ(commits.error().message, c.message);
  }
}

}  // namespace
}  // namespace repowatch
