/*
 * Pins what a reading of RSS yields: which items come out and in what order, how an item's title,
 * content, link and date are chosen, and the exact text of errors. Tests give either a whole
 * document or just the children of one item, which a helper wraps in a channel. Both ways lead
 * through one reading function that also runs the other reading paths on the same text, so a
 * document added here is checked for agreement as well.
 */
#include "feed/rss/rss.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/reading_paths.h"

namespace repowatch {
namespace {

// The whole reading of `body`; every document read so is also read by the other paths,
// which must agree with it.
Result<std::vector<FeedEntry>> Read(const std::string& body) {
  ReadingPathsAgree(ReadRssFeed, body, std::nullopt, body);
  // Without a limit undated items are kept, which the order tests rely on, since their items have
  // no dates.
  return ReadDocument(ReadRssFeed, body, std::nullopt, kAllEntries);
}

// A failed reading is recorded as a test failure and gives an empty list, so a case that expects
// no titles can't pass by failing to read.
std::vector<std::string> Titles(const std::string& body) {
  Result<std::vector<FeedEntry>> entries = Read(body);
  EXPECT_TRUE(entries.has_value()) << (entries ? "" : entries.error().message);
  std::vector<std::string> titles;
  if (entries) {
    for (const FeedEntry& e : *entries) titles.push_back(e.title);
  }
  return titles;
}

// The namespaces are pasted into the root tag as raw attribute text, so they must begin with a
// space. On failure an empty entry is returned and the caller's own checks still run.
FeedEntry OneItem(const std::string& item_children, const std::string& namespaces = "") {
  std::string doc = "<rss version=\"2.0\"" + namespaces + "><channel><title>c</title><item>" +
                    item_children + "</item></channel></rss>";
  Result<std::vector<FeedEntry>> entries = Read(doc);
  EXPECT_TRUE(entries.has_value()) << (entries ? "" : entries.error().message);
  if (!entries || entries->size() != 1) {
    ADD_FAILURE() << "expected one item: " << doc;
    return {};
  }
  return (*entries)[0];
}

// The leading space separates it from the version attribute it is appended to.
constexpr char kDc[] = " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
// That is 19737 days of 86400 seconds plus 30600 for half past eight.
constexpr int64_t kJan15 = 1705307400;  // 2024-01-15 08:30:00 UTC

TEST(RssTest, ItemOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Titles("<rss><channel><item><title>1</title></item><item><title>2</title></item>"
                   "<item><title>3</title></item></channel></rss>"),
            (V{"1", "2", "3"}));
  // RSS 1.0: items beside the channel, in the default namespace.
  EXPECT_EQ(Titles("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                   "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"x\"><title>c</title>"
                   "</channel><item rdf:about=\"a\"><title>a</title></item>"
                   "<item rdf:about=\"b\"><title>b</title></item></rdf:RDF>"),
            (V{"a", "b"}));
  // Channel items first, then root-level items, wherever they stand.
  EXPECT_EQ(Titles("<rss><item><title>C</title></item><channel><item><title>A</title></item>"
                   "<item><title>B</title></item></channel><item><title>D</title></item></rss>"),
            (V{"A", "B", "C", "D"}));
  // The last channel wins.
  EXPECT_EQ(Titles("<rss><channel><item><title>first</title></item></channel>"
                   "<channel><item><title>second</title></item></channel></rss>"),
            (V{"second"}));
  // A channel without items is a successful reading with an empty result, and the channel's own
  // title is not taken for an item's.
  EXPECT_EQ(Titles("<rss><channel><title>empty</title></channel></rss>"), V{});
}

// Element names match in any letter case, and an unreadable pubDate does not displace a good one
// before it. Dublin Core is the fallback, and only its first date is tried. The prefix is free but
// the namespace is not: x bound to the elements namespace counts, t bound to the terms one does
// not.
TEST(RssTest, PubDateAndDublinCoreDates) {
  struct Case {
    // The zoned times name the same instant: 16:30 at +0800 and 10:30 at +02:00 are both 08:30
    // UTC.
    std::string children;
    std::optional<int64_t> want;
  } cases[] = {
      {"<pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate>", kJan15},
      {"<PUBDATE>Mon, 15 Jan 2024 08:30:00 GMT</PUBDATE>", kJan15},
      {"<pubdate>Mon, 15 Jan 2024 16:30:00 +0800</pubdate>", kJan15},
      {"<pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate><pubDate>garbage</pubDate>", kJan15},
      {"<pubDate>garbage</pubDate><dc:date>2024-01-15T10:30:00+02:00</dc:date>", kJan15},
      {"<dc:date>garbage</dc:date><dc:date>2024-01-15T08:30:00Z</dc:date>", std::nullopt},
      {"<x:date xmlns:x=\"http://purl.org/dc/elements/1.1/\">2024-01-15T08:30:00Z</x:date>",
       kJan15},
      {"<t:date xmlns:t=\"http://purl.org/dc/terms/\">2024-01-15T08:30:00Z</t:date>", std::nullopt},
  };
  for (const Case& c : cases) {
    FeedEntry entry = OneItem(c.children, kDc);
    if (c.want) {
      // Must be fatal, because the next line reads through the optional.
      ASSERT_TRUE(entry.published.has_value()) << c.children;
      EXPECT_EQ(entry.published->seconds, *c.want) << c.children;
    } else {
      EXPECT_FALSE(entry.published.has_value()) << c.children;
    }
  }
}

// A non-empty plain title beats a Dublin Core one. Content comes from the encoded element of the
// content namespace, never from the description. A link's text beats its href, which serves only
// when the text is empty, and an Atom link is ignored.
TEST(RssTest, TitleContentAndLink) {
  struct Case {
    std::string children;
    // All three are compared in each case, so an empty string here also checks that a child did
    // not end up in the wrong field.
    std::string title, content, link;
  } cases[] = {
      {"<title></title><dc:title>A</dc:title><dc:title>B</dc:title>", "A", "", ""},
      {"<title>X</title><dc:title>A</dc:title>", "X", "", ""},
      // Only the first Dublin Core title is tried, even when it is empty.
      {"<dc:title> </dc:title><dc:title>B</dc:title>", "", "", ""},
      {"<title> Tom &amp; Jerry </title>", "Tom & Jerry", "", ""},
      {"<description>only a description</description>", "", "", ""},
      {"<content:encoded><![CDATA[<p>Hi</p>]]></content:encoded>", "", "<p>Hi</p>", ""},
      {"<c:encoded xmlns:c=\"http://purl.org/rss/1.0/modules/content/\">body</c:encoded>", "",
       "body", ""},
      {"<encoded>no namespace</encoded><title>still read</title>", "still read", "", ""},
      // An undeclared prefix stands as the namespace name, so this is prefix "rss".
      {"<rss:encoded>undeclared</rss:encoded><title>t</title>", "t", "", ""},
      {"<rdf:encoded xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">r</rdf:encoded>", "",
       "", ""},
      // Filed under the untrimmed namespace text, which is not the Dublin Core one.
      {"<p:title xmlns:p=\" http://purl.org/dc/elements/1.1/ \">padded</p:title>", "", "", ""},
      {"<link href=\"http://a.example/\"/>", "", "", "http://a.example/"},
      {"<link href=\"http://a.example/\">http://b.example/</link>", "", "", "http://b.example/"},
      {"<link> relative/path </link>", "", "", "relative/path"},
      {"<atom:link xmlns:atom=\"http://www.w3.org/2005/Atom\" href=\"http://a.example/\"/>", "", "",
       ""},
      {"<Enclosure url=\"http://x/a.mp3\"></Enclosure><title>after</title>", "after", "", ""},
      {"<enclosure url=\"http://x/a.mp3\"/><title>after</title>", "after", "", ""},
      {"<dc:creator>someone</dc:creator>", "", "", ""},
      {"<guid>g</guid><category>c</category><comments>x</comments>", "", "", ""},
      {"<TITLE>Up</TITLE><Link>http://c.example/</Link>", "Up", "", "http://c.example/"},
      {"<title>t</title><titletitletitletitletitletitle>no</titletitletitletitletitletitle>", "t",
       "", ""},
  };
  // Both usual prefixes are bound on the root for every case; cases that need another prefix
  // declare it on the element itself.
  std::string namespaces =
      std::string(kDc) + " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"";
  for (const Case& c : cases) {
    FeedEntry entry = OneItem(c.children, namespaces);
    EXPECT_EQ(entry.title, c.title) << c.children;
    EXPECT_EQ(entry.content, c.content) << c.children;
    EXPECT_EQ(entry.link, c.link) << c.children;
  }
}

// The first offset counts to the end of the offending tag: 5 bytes for rss, 9 for channel, 18 for
// cloud and 6 for port make 38. The escape fails because a percent sign needs two hexadecimal
// digits after it, and zz are not.
TEST(RssTest, Failures) {
  struct Case {
    std::string doc;
    std::string want;
  } cases[] = {
      {"<rss><channel><cloud domain=\"x\"><port>1</port></cloud></channel></rss>",
       "Expected Space:* Name:cloud Event:EndTag but got Space: Name:port Event:StartTag at "
       "offset: 38"},
      {"<rss><channel><item><enclosure><enclosure/></enclosure></item></channel></rss>",
       "Expected Space:* Name:item Event:EndTag but got Space: Name:enclosure Event:EndTag at "
       "offset: 55"},
      {"<rss><channel><item><link href=\"%zz\"/></item></channel></rss>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {"<rss><channel><item><title>cut", "XML syntax error on line 1: unexpected EOF"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Result<std::vector<FeedEntry>> entries = Read(cases[i].doc);
    ASSERT_FALSE(entries.has_value()) << cases[i].doc;
    EXPECT_EQ(entries.error().message, cases[i].want) << cases[i].doc;
  }
}

TEST(RssTest, StrayEndTagClosesEverything) {
  // The stray end tag closes the item, the channel and the root; nothing after it is read.
  Result<std::vector<FeedEntry>> entries =
      Read("<rss><channel><item><title>a</title></nope><item><title>b</title></item></rss>");
  ASSERT_TRUE(entries.has_value()) << entries.error().message;
  // The reading succeeds with one item, so b was dropped without an error.
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].title, "a");
}

// An item needs no plain RSS child to count: the title and the date both come from Dublin Core,
// and the absent link is an empty string, not a failure.
TEST(RssTest, ItemOfExtensionsOnly) {
  FeedEntry entry = OneItem("<dc:title>T</dc:title><dc:date>2024-01-15T08:30:00Z</dc:date>", kDc);
  EXPECT_EQ(entry.title, "T");
  ASSERT_TRUE(entry.published.has_value());
  EXPECT_EQ(entry.published->seconds, kJan15);
  EXPECT_EQ(entry.link, "");
}

}  // namespace
}  // namespace repowatch
