/*
 * Checks detection over whole byte strings first, then ReadFeed, which detects and reads in one
 * call. The ReadFeed tests compare titles, entry counts and exact error texts, so a change of
 * wording in a reader fails here too.
 */
#include "feed/detect/detect.h"

#include <gtest/gtest.h>

#include <string>

#include "feed/detect/read_feed.h"
#include "testing/detect_whole.h"

namespace repowatch {
namespace {

// Runs the overload that takes all the bytes, not the one on a DocumentStart. They differ on a
// cut-off "{\"items\": [": this one answers kUnknown, while the other stops at the brace and
// answers kJSON.
TEST(DetectFeedKindTest, Cases) {
  using K = FeedKind;
  struct Case {
    // Cases with NUL bytes pass an explicit length, since a bare literal would end at its first
    // NUL.
    std::string bytes;
    FeedKind want;
  } cases[] = {
      {"", K::kUnknown},
      {" \r\n\t\xef\xbb\xbf\xfe\xff", K::kUnknown},
      {"\xef\xbb\xbf<feed xmlns=\"http://www.w3.org/2005/Atom\"/>", K::kAtom},
      {std::string("\0\0<feed/>", 9), K::kAtom},
      {"<Feed/>", K::kAtom},
      {"<a:feed xmlns:a=\"urn:x\"/>", K::kAtom},
      {"<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE rss><rss version=\"2.0\">", K::kRSS},
      {"<RSS>", K::kRSS},
      {"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">", K::kRSS},
      {"<html><body/></html>", K::kUnknown},
      {"<?xml version=\"1.1\"?><feed/>", K::kUnknown},
      {"<?xml version=\"1.0\" encoding=\"nope\"?><feed/>", K::kUnknown},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><feed/>", K::kAtom},
      {"<", K::kUnknown},
      {"<!-- only a comment -->", K::kUnknown},
      // UTF-16 with a byte order mark: "<" is followed by a NUL, so there is no element name.
      {std::string("\xff\xfe<\0f\0e\0e\0d\0>\0", 14), K::kUnknown},
      {"{\"items\": []} trailing bytes", K::kJSON},
      {"{\"items\": [", K::kUnknown},
      {"[{\"items\": []}]", K::kUnknown},
      {"plain text", K::kUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectFeedKind(c.bytes), c.want) << c.bytes;
  }
}

TEST(ReadFeedTest, HandsEachKindToItsReader) {
  struct Case {
    std::string bytes;
    std::string title;
  } cases[] = {
      {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>atom</title></entry></feed>",
       "atom"},
      {"<rss><channel><item><title>rss</title></item></channel></rss>", "rss"},
      {"{\"items\": [{\"title\": \"json\"}]}", "json"},
  };
  // No entry here has a date, so getting one back also shows that this call keeps undated entries.
  for (const Case& c : cases) {
    Result<std::vector<FeedEntry>> entries = ReadFeed(LoadedDocument{c.bytes, std::nullopt});
    ASSERT_TRUE(entries.has_value()) << entries.error().message;
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].title, c.title);
  }
}

TEST(ReadFeedTest, Failures) {
  struct Case {
    // The first two cases reach the same message differently: the empty document has no
    // significant byte, "<html/>" has a root that KindOfRoot does not map.
    std::string bytes;
    std::string want;
  } cases[] = {
      {"", "Failed to detect feed type"},
      {"<html/>", "Failed to detect feed type"},
      // Detection skips the NUL bytes; the Atom reader does not.
      {std::string("\0<feed/>", 8), "XML syntax error on line 1: illegal character code U+0000"},
      // The JSON reader refuses what detection skipped before the brace.
      {"\xef\xbb\xbf{}",
       "ReadObject: expect { or n, but found \xef, error found in #1 byte of "
       "...|\xef\xbb\xbf{}|..., bigger context ...|\xef\xbb\xbf{}|..."},
  };
  for (const Case& c : cases) {
    Result<std::vector<FeedEntry>> entries = ReadFeed(LoadedDocument{c.bytes, std::nullopt});
    ASSERT_FALSE(entries.has_value()) << c.bytes;
    EXPECT_EQ(entries.error().message, c.want);
  }
}

// Detection skips the three mark bytes but the replay hands them over again, so this passes only
// because the Atom reader accepts them, unlike the JSON reader above.
TEST(ReadFeedTest, ByteOrderMarkBeforeAtomIsPassedOver) {
  Result<std::vector<FeedEntry>> entries = ReadFeed(
      LoadedDocument{"\xef\xbb\xbf<feed><entry><title>t</title></entry></feed>", std::nullopt});
  ASSERT_TRUE(entries.has_value()) << entries.error().message;
  EXPECT_EQ(entries->size(), 1u);
}

}  // namespace
}  // namespace repowatch
