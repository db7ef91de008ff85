// The Atom reader's paths agree: limited readings with the whole reading cut, chunked
// streams with one chunk, on generated, damaged and corpus documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "feed/atom/atom.h"
#include "testing/reading_paths.h"

namespace repowatch {
namespace {

// Builds Atom documents as text from a seeded random engine, so a failing round can be repeated
// with the same seed. Document wraps a feed around calls to Entry, and Entry can also be called
// alone for hand-made feeds. Most choices are well formed; a small share carry deliberate faults,
// because the reading paths must agree on failures as well as on entries.
class AtomGenerator {
 public:
  explicit AtomGenerator(unsigned seed) : random_(seed) {}

  std::string Document() {
    std::string doc = Pick({"", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"});
    doc += "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:m=\"urn:m\"";
    doc += Pick({"", " xml:base=\"http://example.org/dir/\"", " xml:base=\"/rel/\""});
    doc += ">\n<title>Feed</title><link rel=\"self\" href=\"http://example.org/feed\"/>";
    doc += "<updated>2024-01-15T08:30:00Z</updated><generator uri=\"/g\">gen</generator>";
    // Gives 0 to 14 entries, so feeds with none are covered too.
    const int entries = static_cast<int>(random_() % 15);
    for (int i = 0; i < entries; ++i) {
      // An extra element may come before any entry or after the last one, so feed-level content
      // also falls past a limit.
      if (Chance(10)) doc += FeedLevelElement();
      doc += Entry(i);
    }
    if (Chance(20)) doc += FeedLevelElement();
    doc += "</feed>\n";
    return doc;
  }

  // An entry with a random mix of children; now and then one that fails the reading.
  std::string Entry(int index) {
    // The empty choice is listed twice, so about two entries in three have no base of their own
    // and depend on the feed's.
    std::string entry = "<entry" + Pick({"", "", " xml:base=\"http://other.example/x/\""}) + ">";
    std::vector<std::string> children;
    // An empty string among the choices leaves the child out, here and in the picks below.
    children.push_back(
        Pick({"", "<title>Entry " + std::to_string(index) + "</title>",
              "<title type=\"html\">&lt;b&gt;E" + std::to_string(index) + "&lt;/b&gt;</title>",
              "<title><![CDATA[C & " + std::to_string(index) + "]]></title>"}));
    // The last choice gives the two dates different days, 2 and 1 January for index 0, so using
    // the wrong one shows. The unreadable date matters because only dated entries count towards a
    // limit.
    children.push_back(Pick(
        {"", "<published>" + Date(index) + "</published>", "<updated>" + Date(index) + "</updated>",
         "<issued>" + Date(index) + "</issued>", "<published>not a date</published>",
         "<updated>" + Date(index + 1) + "</updated><published>" + Date(index) + "</published>"}));
    children.push_back(
        Pick({"", "<link href=\"http://example.org/e" + std::to_string(index) + "\"/>",
              "<link rel=\"alternate\" href=\"e" + std::to_string(index) + ".html\"/>",
              "<link rel=\"self\" href=\"http://s/\"/><link href=\"../up\"/>",
              "<link rel=\"\" HREF=\"x\" href=\"http://h/a b\"/>"}));
    children.push_back(Pick(
        {"",
         "<content type=\"html\">&lt;p&gt;text &lt;a href=\"r\"&gt;a&lt;/a&gt;&lt;/p&gt;</content>",
         "<content type=\"xhtml\"><div "
         "xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</p></div></content>",
         "<content mode=\"base64\" type=\"text/plain\">aGVsbG8=</content>",
         "<content>plain &amp; simple</content>"}));
    // The invalid escape sits on a child of the extension element here, not on the entry's own
    // child as in the fault list below.
    children.push_back(Pick({"", "<author><name>n</name><uri>/u</uri><m:x/></author>",
                             "<m:thumb url=\"http://i/\" href=\"t\"><m:y href=\"%zz\"/></m:thumb>",
                             "<source><title>s</title><entry><title>inner</title></entry></source>",
                             "<category term=\"c\"/><summary>s</summary>", "<foo><bar/>t</foo>"}));
    // Faults: an invalid link on an element stepped onto, broken structure, bad markup.
    if (Chance(4)) {
      // The last choice closes the entry and the feed early and opens a second feed, so the end
      // tag added below no longer matches.
      children.push_back(Pick(
          {"<link href=\"%zz\"/>", "<m:x href=\"%zz\"/>", "<summary src=\"%41%zz\">s</summary>",
           "<author><uri href=\"%zz\">u</uri></author>", "<source><link href=\"%yy\"/></source>",
           "<title>x</wrong>", "<title>a &#0; b</title>", "<content type=\"html\">a<b</content>",
           "<generator>g</generator></entry></feed><feed>"}));
    }
    // Random order puts a fault or a date before or after the other children, so no path can rely
    // on a fixed order.
    std::shuffle(children.begin(), children.end(), random_);
    for (const std::string& child : children) entry += child;
    return entry + "</entry>\n";
  }

 private:
  // One time in ten the invalid escape is on the feed's own child; otherwise it is at most nested
  // inside an extension. The last choice adds an undated entry, and the one inside unknown is not
  // an entry of the feed.
  std::string FeedLevelElement() {
    if (Chance(10)) return Pick({"<m:ext href=\"%zz\"/>", "<icon src=\"%zz\">i</icon>"});
    return Pick({"<m:ext href=\"/e\"><m:y src=\"%zz\"/></m:ext>", "<link href=\"/other\"/>",
                 "<subtitle>s</subtitle>", "<author><name>a</name></author>",
                 "<unknown><entry/></unknown>", "<entry><title>extra</title></entry>"});
  }

  // The day wraps after 28 to stay valid in any month: index 27 gives 28 and index 28 gives 01
  // again.
  std::string Date(int index) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-01-%02dT08:30:00Z", 1 + index % 28);
    return text;
  }

  bool Chance(unsigned percent) { return random_() % 100 < percent; }

  // The list must not be empty, since its size is the divisor. The choice is returned by value
  // because the listed strings end with the calling expression.
  std::string Pick(std::initializer_list<std::string> choices) {
    return *(choices.begin() + random_() % choices.size());
  }

  // Each draw advances this one engine, so adding or removing a draw changes everything generated
  // after it.
  std::mt19937 random_;
};

TEST(AtomReadingPaths, GeneratedDocumentsReadAlike) {
  AtomGenerator generator(20261221);
  for (int round = 0; round < 400; ++round) {
    const std::string document = generator.Document();
    // Stops at the first disagreement, so one cause is not repeated over the remaining rounds.
    if (!ReadingPathsAgree(ReadAtomFeed, document, std::nullopt, document)) return;
  }
}

TEST(AtomReadingPaths, DamagedDocumentsReadAlike) {
  AtomGenerator generator(7);
  std::string document =
      "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:m=\"urn:m\" "
      "xml:base=\"http://example.org/dir/\">";
  // Entry uses the m prefix without binding it, so the hand-written feed tag above has to declare
  // it.
  for (int i = 0; i < 4; ++i) document += generator.Entry(i);
  document += "</feed>";
  ExpectReadingPathsAgreeWhenDamaged(ReadAtomFeed, document, "generated");
  ExpectReadingPathsAgreeWhenDamaged(
      ReadAtomFeed,
      "<feed xmlns='http://www.w3.org/2005/Atom'><entry><title>a</title></entry>"
      "<entry><updated>2024-01-15T08:30:00Z</updated><link href='h'/></entry>"
      "<entry><published>2024-01-16T08:30:00Z</published><title type='xhtml'>"
      "<div xmlns='http://www.w3.org/1999/xhtml'>x</div></title></entry>"
      "<entry><summary>&amp;</summary></entry></feed>",
      "small");
}

// Where the document's first bytes already fail, and where a fault lies just past the
// limit's last entry.
TEST(AtomReadingPaths, FaultsPastTheLimitStillFail) {
  // Holds exactly one dated entry, so a limit of 1 is reached here and each tail lies wholly in
  // the part that is only validated.
  const std::string head =
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">"
      "<entry><updated>2024-01-15T08:30:00Z</updated></entry>";
  // An empty want means that the reading must succeed; otherwise it is the exact error text.
  const struct {
    std::string tail;
    const char* want;
  } cases[] = {
      {"<entry><link href=\"%zz\"/></entry></feed>", "parse \"%zz\": invalid URL escape \"%zz\""},
      {"<entry><m:x xmlns:m=\"urn:m\" href=\"%zz\"/></entry></feed>",
       "parse \"%zz\": invalid URL escape \"%zz\""},
      {"<entry><title>cut", "XML syntax error on line 1: unexpected EOF"},
      {"<entry><link>x</link><link/></entry></feed>", ""},
  };
  for (const auto& c : cases) {
    const std::string document = head + c.tail;
    Result<std::vector<FeedEntry>> entries = ReadDocument(ReadAtomFeed, document, std::nullopt, 1);
    if (*c.want == '\0') {
      EXPECT_TRUE(entries.has_value()) << c.tail;
      continue;
    }
    // Reading the error below is meaningful only once the result is known to hold one, hence the
    // assertion first.
    ASSERT_FALSE(entries.has_value()) << c.tail;
    EXPECT_EQ(entries.error().message, c.want) << c.tail;
    EXPECT_TRUE(ReadingPathsAgree(ReadAtomFeed, document, std::nullopt, c.tail));
  }
}

TEST(AtomReadingPaths, CorpusReadsAlike) { ExpectCorpusReadsAlike(ReadAtomFeed); }

}  // namespace
}  // namespace repowatch
