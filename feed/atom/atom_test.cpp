/*
 * Feeds small in-memory Atom documents to ReadAtomFeed and checks the entries or the exact error
 * text. Most tests go through Read, which first compares the reading paths and then returns the
 * whole reading, or through ReadOk, which also expects success. ReadOk gives an empty vector after
 * a failure, so its callers assert the number of entries before indexing. The stream failure test
 * calls the helpers directly, because it has to pass in the failure itself.
 */
#include "feed/atom/atom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/reading_paths.h"

namespace repowatch {
namespace {

constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";

// The whole reading of `body`; every document read so is also read by the other paths,
// which must agree with it.
Result<std::vector<FeedEntry>> Read(const std::string& body) {
  // The result is not used, so the whole reading is returned whether or not the paths agree. The
  // nullopt stands for a stream that does not break off.
  ReadingPathsAgree(ReadAtomFeed, body, std::nullopt, body);
  return ReadDocument(ReadAtomFeed, body, std::nullopt, kAllEntries);
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value; the
// caller's size check then ends the test.
std::vector<FeedEntry> ReadOk(const std::string& body) {
  Result<std::vector<FeedEntry>> entries = Read(body);
  EXPECT_TRUE(entries.has_value()) << (entries ? "" : entries.error().message);
  return entries ? *entries : std::vector<FeedEntry>{};
}

// 2024-01-15T08:30:00Z
constexpr int64_t kJan15 = 1705307400;

// The feed has its own title, link and date ahead of the entry, so a value leaking from the feed
// level into the entry would show.
TEST(AtomTest, GitHubStyleReleaseEntry) {
  std::string doc =
      std::string(kHead) +
      "  <id>tag:github.com,2008:https://github.com/o/r/releases</id>\n"
      "  <link type=\"text/html\" rel=\"alternate\" href=\"https://github.com/o/r/releases\"/>\n"
      "  <title>Release notes from r</title>\n"
      "  <updated>2024-01-15T08:30:00Z</updated>\n"
      "  <entry>\n"
      "    <id>tag:github.com,2008:Repository/1/v1.2.0</id>\n"
      "    <updated>2024-01-15T08:30:00Z</updated>\n"
      "    <link rel=\"alternate\" type=\"text/html\" "
      "href=\"https://github.com/o/r/releases/tag/v1.2.0\"/>\n"
      "    <title>v1.2.0</title>\n"
      "    <content type=\"html\">&lt;p&gt;Fixes &amp;amp; more&lt;/p&gt;</content>\n"
      "    <author><name>someone</name></author>\n"
      "    <media:thumbnail xmlns:media=\"http://search.yahoo.com/mrss/\" height=\"30\" "
      "width=\"30\" url=\"https://avatars.example/u/1\"/>\n"
      "  </entry>\n"
      "</feed>\n";
  std::vector<FeedEntry> entries = ReadOk(doc);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "v1.2.0");
  // Reading the XML removes one level of escaping only: &amp;amp; becomes &amp;, which stays as
  // part of the HTML.
  EXPECT_EQ(entries[0].content, "<p>Fixes &amp; more</p>");
  EXPECT_EQ(entries[0].link, "https://github.com/o/r/releases/tag/v1.2.0");
  ASSERT_TRUE(entries[0].published.has_value());
  EXPECT_EQ(entries[0].published->seconds, kJan15);
}

// The first link whose rel is missing, empty or exactly "alternate" wins. The comparison minds
// letter case, so "Alternate" gives no link, and other relations are passed over even when they
// come first. The last case shows the address normalised: the scheme in lower case and the space
// as %20.
TEST(AtomTest, LinkChoice) {
  struct Case {
    const char* links;
    const char* want;
  } cases[] = {
      {"<link rel=\"self\" href=\"http://x/self\"/>", ""},
      {"<link href=\"http://x/norel\"/>", "http://x/norel"},
      {"<link rel=\"\" href=\"http://x/empty\"/>", "http://x/empty"},
      {"<link rel=\"alternate\" href=\"http://x/1\"/><link rel=\"alternate\" href=\"http://x/2\"/>",
       "http://x/1"},
      {"<link rel=\"Alternate\" href=\"http://x/case\"/>", ""},
      {"<link rel=\"self\" href=\"http://x/s\"/><link href=\"http://x/a\"/>", "http://x/a"},
      {"<link rel=\"alternate\" href=\"HTTP://x/a b\"/>", "http://x/a%20b"},
  };
  for (const Case& c : cases) {
    std::vector<FeedEntry> entries =
        ReadOk(std::string(kHead) + "<entry>" + c.links + "</entry></feed>");
    ASSERT_EQ(entries.size(), 1u) << c.links;
    EXPECT_EQ(entries[0].link, c.want) << c.links;
  }
}

// A readable published date wins over updated, and an unreadable one neither blocks the fallback
// nor erases a date already read. The issued case is the same instant in another zone: 16:30 less
// 8 hours is 08:30 UTC.
TEST(AtomTest, PublishedFallsBackToUpdated) {
  struct Case {
    const char* children;
    std::optional<int64_t> want;
  } cases[] = {
      {"<published>2024-01-15T08:30:00Z</published><updated>2020-01-01T00:00:00Z</updated>",
       kJan15},
      {"<published>not a date</published><updated>2024-01-15T08:30:00Z</updated>", kJan15},
      {"<published>nope</published><updated>never</updated>", std::nullopt},
      {"<published>2024-01-15T08:30:00Z</published><published>bad</published>", kJan15},
      {"<issued>2024-01-15T16:30:00+08:00</issued>", kJan15},
      {"<modified>2024-01-15T08:30:00Z</modified>", kJan15},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<FeedEntry> entries =
        ReadOk(std::string(kHead) + "<entry>" + c.children + "</entry></feed>");
    ASSERT_EQ(entries.size(), 1u) << c.children;
    // An expected nullopt means that the entry is still returned, only without a date.
    if (c.want) {
      ASSERT_TRUE(entries[0].published.has_value()) << c.children;
      EXPECT_EQ(entries[0].published->seconds, *c.want) << c.children;
    } else {
      EXPECT_FALSE(entries[0].published.has_value()) << c.children;
    }
  }
}

TEST(AtomTest, ManyEntriesKeepDocumentOrder) {
  std::string doc = kHead;
  constexpr int kCount = 20000;
  // Each title is its entry's index, so a lost, repeated or misplaced entry shows as a mismatch in
  // the loop below.
  for (int i = 0; i < kCount; ++i) doc += "<entry><title>" + std::to_string(i) + "</title></entry>";
  doc += "</feed>";
  std::vector<FeedEntry> entries = ReadOk(doc);
  ASSERT_EQ(entries.size(), static_cast<size_t>(kCount));
  // The fatal form stops at the first mismatch; one lost entry would otherwise report every later
  // one.
  for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entries[i].title, std::to_string(i));
}

TEST(AtomTest, SummaryNeverStandsInForContent) {
  std::vector<FeedEntry> entries =
      ReadOk(std::string(kHead) + "<entry><summary>short</summary></entry></feed>");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].content, "");
}

// Element names match whatever their letter case, but each end tag repeats its start tag's
// spelling, as XML requires.
TEST(AtomTest, ElementNamesInOtherCases) {
  std::vector<FeedEntry> entries =
      ReadOk(std::string(kHead) +
             "<Entry><TITLE>Upper</TITLE><Link href=\"http://x/\"/>"
             "<CONTRIBUTOR><Name>n</Name></CONTRIBUTOR><Category term=\"c\"/></Entry></feed>");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "Upper");
  EXPECT_EQ(entries[0].link, "http://x/");
}

TEST(AtomTest, LongChildNamesMatchNoKnownName) {
  // Makes names of 45 and 47 characters that begin with known ones. A name cut to a fixed length,
  // or matched by its beginning, could be taken for title or content and replace the expected
  // values.
  const std::string long_name(40, 'x');
  std::vector<FeedEntry> entries =
      ReadOk(std::string(kHead) + "<entry><title>t</title><title" + long_name + ">no</title" +
             long_name + "><CONTENT" + long_name + ">no</CONTENT" + long_name + "></entry></feed>");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "t");
  EXPECT_EQ(entries[0].content, "");
}

// Misplaced or foreign elements are passed over without failing the reading, so each of these
// documents succeeds and only the entries differ.
TEST(AtomTest, StructureCases) {
  // No entries at all.
  EXPECT_TRUE(ReadOk(std::string(kHead) + "<title>t</title></feed>").empty());
  // The Atom namespace bound to a prefix: every child is an extension element.
  EXPECT_TRUE(ReadOk("<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:entry><a:title>x"
                     "</a:title></a:entry></a:feed>")
                  .empty());
  // An entry nested below another element is not an entry of the feed.
  EXPECT_TRUE(
      ReadOk(std::string(kHead) + "<group><entry><title>x</title></entry></group></feed>").empty());
  // A source element carries feed children; its title is not the entry's.
  std::vector<FeedEntry> entries =
      ReadOk(std::string(kHead) +
             "<entry><title>mine</title><source><title>theirs</title>"
             "<entry><title>inner</title></entry></source></entry></feed>");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "mine");
  // Entries keep document order; extension elements named like Atom ones are not used.
  entries =
      ReadOk(std::string(kHead) +
             "<entry><title>one</title><dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
             "dc</dc:title></entry><entry><title>two</title></entry></feed>");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].title, "one");
  EXPECT_EQ(entries[1].title, "two");
}

TEST(AtomTest, Failures) {
  struct Case {
    std::string doc;
    std::string want;
  } cases[] = {
      {std::string(kHead) + "<entry><link href=\"http://x/%zz\"/></entry></feed>",
       "parse \"http://x/%zz\": invalid URL escape \"%zz\""},
      {std::string(kHead) + "<category scheme=\"%zz\"/></feed>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {std::string(kHead) + "<entry><title>cut", "XML syntax error on line 3: unexpected EOF"},
      {"", "Failed to find root node before document end."},
  };
  for (const Case& c : cases) {
    // Read is used here because failure is expected, and it still makes the other paths face the
    // same document.
    Result<std::vector<FeedEntry>> entries = Read(c.doc);
    ASSERT_FALSE(entries.has_value()) << c.doc;
    EXPECT_EQ(entries.error().message, c.want) << c.doc;
  }
}

TEST(AtomTest, StreamFailureSurfacesWhenTheReaderRunsOut) {
  std::string doc = std::string(kHead) + "<entry><title>cut";
  // The document stops where the cut one in Failures does, but here the stream reports why it
  // ended, and that text must replace the XML syntax error.
  const std::optional<std::string> broke_off = "unexpected EOF reading body";
  ReadingPathsAgree(ReadAtomFeed, doc, broke_off, doc);
  Result<std::vector<FeedEntry>> entries = ReadDocument(ReadAtomFeed, doc, broke_off, kAllEntries);
  ASSERT_FALSE(entries.has_value());
  EXPECT_EQ(entries.error().message, "unexpected EOF reading body");
}

// The feed's base has no final slash, yet its last segment is kept as a directory: a.html lands
// below dir/. The second entry's own base replaces the feed's, and ../b climbs out of x/.
TEST(AtomTest, XmlBaseResolvesEntryLinks) {
  std::vector<FeedEntry> entries = ReadOk(
      "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://example.org/dir\">"
      "<entry><link href=\"a.html\"/></entry>"
      "<entry xml:base=\"http://other.example/x/\"><link href=\"../b\"/></entry></feed>");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].link, "http://example.org/dir/a.html");
  EXPECT_EQ(entries[1].link, "http://other.example/b");
}

}  // namespace
}  // namespace repowatch
