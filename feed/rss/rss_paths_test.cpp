// The RSS reader's paths agree: limited readings with the whole reading cut, chunked
// streams with one chunk, on generated, damaged and corpus documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "feed/rss/rss.h"
#include "testing/reading_paths.h"

namespace repowatch {
namespace {

// RSS documents with several channels and root-level items in any order.
class RssGenerator {
 public:
  // Every draw comes from this one seeded engine, so within one build the same seed replays the
  // same documents.
  explicit RssGenerator(unsigned seed) : random_(seed) {}

  // The root's opening and closing names are picked separately, so RSS may be closed by rss. The
  // tests ask only that the readings agree, so a mismatched ending is useful input too.
  std::string Document() {
    std::string doc = Pick({"<rss version=\"2.0\"", "<RSS"});
    doc +=
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" xmlns:m=\"urn:m\"";
    doc += Pick({"", " xml:base=\"http://example.org/dir/\""});
    doc += ">\n";
    // Gives 0 to 6 parts, so a root with nothing in it comes up as well. Two of the four cases
    // below add a channel, which makes about half of the parts channels.
    const int parts = static_cast<int>(random_() % 7);
    for (int i = 0; i < parts; ++i) {
      switch (random_() % 4) {
        case 0:
        case 1: doc += Channel(); break;
        case 2: doc += Item(); break;
        default:
          // The first choice puts an item inside an extension element, where it is neither a
          // channel's item nor a root-level one.
          doc += Pick({"<m:ext><item/></m:ext>", "<image><url>u</url></image>", "<textinput/>"});
      }
    }
    doc += Pick({"</rss>\n", "</RSS>"});
    return doc;
  }

  std::string Channel() {
    std::string channel = "<channel><title>c</title><link>http://example.org/</link>";
    channel += Pick({"", "<cloud domain=\"d\" port=\"80\"/>", "<m:x href=\"/x\"/>"});
    // A channel may have no items at all. As the last one in a document it still replaces the
    // items of the channels before it.
    const int items = static_cast<int>(random_() % 7);
    for (int i = 0; i < items; ++i) channel += Item();
    return channel + "</channel>\n";
  }

  // An item with a random mix of children; now and then one that fails the reading.
  std::string Item() {
    // The number goes into titles, links and contents, so an item that one reading drops or moves
    // shows up in the comparison.
    const int n = ++items_;
    const std::string number = std::to_string(n);
    std::vector<std::string> children;
    children.push_back(Pick({"", "<title>Item " + number + "</title>",
                             "<title><![CDATA[T & " + number + "]]></title>",
                             "<dc:title>dc " + number + "</dc:title>",
                             "<title></title><dc:title>second " + number + "</dc:title>"}));
    // Two of the six choices are empty and one is unreadable, so undated items fall between dated
    // ones, and limits count only the dated. The last choice is a single string, so its two dates
    // keep their order through the shuffle.
    children.push_back(
        Pick({"", "", "<pubDate>" + Date(n) + "</pubDate>", "<pubDate>garbage</pubDate>",
              "<dc:date>2024-01-15T08:30:00Z</dc:date>",
              "<PubDate>" + Date(n) + "</PubDate><dc:date>bad</dc:date>"}));
    children.push_back(
        Pick({"", "<link>http://example.org/i" + number + "</link>",
              "<link href=\"i" + number + ".html\"/>", "<link href=\"http://h/\"> </link>",
              "<link>rel/" + number + "</link>"}));
    children.push_back(Pick(
        {"", "<content:encoded><![CDATA[<p>" + number + "</p>]]></content:encoded>",
         "<description>&lt;b&gt;d&lt;/b&gt;</description>", "<encoded>not content</encoded>"}));
    // The thumb choice has its bad link one level down, inside an extension, while the faults
    // below put theirs on a direct child of the item.
    children.push_back(Pick({"", "<enclosure url=\"http://x/a.mp3\" length=\"1\"/>",
                             "<guid isPermaLink=\"false\">g" + number + "</guid>",
                             "<m:thumb href=\"t\"><m:y src=\"%zz\"/></m:thumb>",
                             "<dc:creator>c</dc:creator>", "<other><deep>x</deep></other>"}));
    // Faults: an invalid link on an element stepped onto, broken structure, bad markup.
    if (Chance(4)) {
      // In a channel, the last choice ends the item, the channel and the root early, then opens a
      // second root for whatever follows.
      children.push_back(Pick({"<link href=\"%zz\">x</link>", "<guid href=\"%zz\">g</guid>",
                               "<m:x src=\"%yy\"/>", "<title>x</wrong>", "<title>a &#0; b</title>",
                               "<enclosure><enclosure/></enclosure>",
                               "<description>a<b</description>", "</item></channel></rss><rss>"}));
    }
    // Shuffling lets a fault stand before or after the item's date, and lets competing titles and
    // dates come in either order.
    std::shuffle(children.begin(), children.end(), random_);
    std::string item = "<item>";
    for (const std::string& child : children) item += child;
    return item + "</item>\n";
  }

 private:
  // The day is 1 + n % 28, so it stays within 1 to 28: item 27 gets day 28 and item 28 gets day 1.
  // Dates therefore repeat, and the weekday is Mon whatever the day.
  std::string Date(int n) {
    char text[48];
    std::snprintf(text, sizeof text, "Mon, %02d Jan 2024 08:30:00 GMT", 1 + n % 28);
    return text;
  }

  // The remainder lies in 0 to 99, so 4 percent means the values 0 to 3. At that rate a document
  // of ten items has no fault about two times in three (0.96 to the tenth power), which leaves
  // many that read to the end.
  bool Chance(unsigned percent) { return random_() % 100 < percent; }

  // Needs at least one choice, since the count is the divisor. Listing a choice twice doubles its
  // weight.
  std::string Pick(std::initializer_list<std::string> choices) {
    return *(choices.begin() + random_() % choices.size());
  }

  std::mt19937 random_;
  // Carries on from one document to the next, so a number is not reused within a generator.
  int items_ = 0;
};

TEST(RssReadingPaths, GeneratedDocumentsReadAlike) {
  // One generator serves all the rounds, so a later document can be had again only by replaying
  // the ones before it.
  RssGenerator generator(20261221);
  for (int round = 0; round < 400; ++round) {
    const std::string document = generator.Document();
    // Stops at the first disagreement, so later rounds don't bury the document that showed it.
    if (!ReadingPathsAgree(ReadRssFeed, document, std::nullopt, document)) return;
  }
}

TEST(RssReadingPaths, DamagedDocumentsReadAlike) {
  RssGenerator generator(7);
  // Root-level items stand before, between and after two channels, so damage can land in each
  // position. The content prefix is not declared here, though the items may use it.
  std::string document = "<rss xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:m=\"urn:m\">";
  document += generator.Item();
  document += "<channel>" + generator.Item() + generator.Item() + "</channel>";
  document += generator.Item() + "<channel>" + generator.Item() + "</channel></rss>";
  ExpectReadingPathsAgreeWhenDamaged(ReadRssFeed, document, "generated");
  // A small fixed document with a dated root item, then a channel whose one dated item stands
  // between two undated ones.
  ExpectReadingPathsAgreeWhenDamaged(
      ReadRssFeed,
      "<rss><item><pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate></item><channel>"
      "<item><title>a</title></item><item><pubDate>Tue, 16 Jan 2024 08:30:00 GMT</pubDate>"
      "<link href='h'/></item><item><title>&amp;</title></item></channel></rss>",
      "small");
}

// Root-level items and later channels are kept by their own count, so the cut made at the
// end matches the whole reading's: here with limits from 0 to past every item.
TEST(RssReadingPaths, ChannelAndRootItemsAreCutTogether) {
  const std::string dated = "<pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate>";
  // The root items r1 to r3 come before the last channel, so a reader can't yet know how many
  // places that channel's items will take.
  const std::string document = "<rss><item><title>r1</title>" + dated +
                               "</item><item><title>r2</title></item>"
                               "<channel><item><title>old</title>" +
                               dated +
                               "</item></channel>"
                               "<item><title>r3</title>" +
                               dated +
                               "</item>"
                               "<channel><item><title>c1</title></item><item><title>c2</title>" +
                               dated + "</item></channel><item><title>r4</title>" + dated +
                               "</item></rss>";
  // With limit 2 the order is c2, then r1, and r3 is cut although it stands before c2 in the
  // document. A numeric limit leaves out the undated c1 and r2, which only kAllEntries brings
  // back. The item named old belongs to an earlier channel and never appears.
  const struct {
    size_t limit;
    const char* titles;
  } cases[] = {
      {0, ""},
      {1, "c2"},
      {2, "c2 r1"},
      {3, "c2 r1 r3"},
      {4, "c2 r1 r3 r4"},
      {10, "c2 r1 r3 r4"},
      {kAllEntries, "c1 c2 r1 r2 r3 r4"},
  };
  for (const auto& c : cases) {
    Result<std::vector<FeedEntry>> entries =
        ReadDocument(ReadRssFeed, document, std::nullopt, c.limit);
    ASSERT_TRUE(entries.has_value()) << entries.error().message;
    std::string titles;
    for (const FeedEntry& entry : *entries) titles += (titles.empty() ? "" : " ") + entry.title;
    EXPECT_EQ(titles, c.titles) << "limit " << c.limit;
  }
  EXPECT_TRUE(ReadingPathsAgree(ReadRssFeed, document, std::nullopt, document));
}

TEST(RssReadingPaths, FaultsPastTheLimitStillFail) {
  // Its one dated item already meets the limit of 1 used below, so each tail's fault lies in the
  // part that is only validated.
  const std::string head =
      "<rss><channel><item><pubDate>Mon, 15 Jan 2024 08:30:00 GMT</pubDate></item>";
  // The offset in the third case counts to the end of the offending tag: 75 bytes of head, then 60
  // up to and including the outer enclosure's end tag, makes 135.
  const struct {
    std::string tail;
    const char* want;
  } cases[] = {
      {"<item><guid href=\"%zz\"/></item></channel></rss>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {"</channel><item><m:x xmlns:m=\"urn:m\" href=\"%zz\"/></item></rss>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {"</channel><channel><item><enclosure><enclosure/></enclosure></item></channel></rss>",
       "Expected Space:* Name:item Event:EndTag but got Space: Name:enclosure Event:EndTag at "
       "offset: 135"},
      {"<item><title>cut", "XML syntax error on line 1: unexpected EOF"},
  };
  for (const auto& c : cases) {
    const std::string document = head + c.tail;
    Result<std::vector<FeedEntry>> entries = ReadDocument(ReadRssFeed, document, std::nullopt, 1);
    ASSERT_FALSE(entries.has_value()) << c.tail;
    EXPECT_EQ(entries.error().message, c.want) << c.tail;
    EXPECT_TRUE(ReadingPathsAgree(ReadRssFeed, document, std::nullopt, c.tail));
  }
}

TEST(RssReadingPaths, CorpusReadsAlike) { ExpectCorpusReadsAlike(ReadRssFeed); }

}  // namespace
}  // namespace repowatch
