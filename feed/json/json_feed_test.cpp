/*
 * Checks which entries a JSON Feed document yields and how a failed reading is worded. Cases
 * normally go through Read, which compares the read paths on the same bytes and then returns the
 * whole-document result for the test to judge. Two tests call the whole-document reader directly:
 * one nests deeper than the streaming reader allows, the other sets a stream failure by hand.
 * Failures are compared once without their excerpts, to pin the path and the problem, and once in
 * full, to pin the quoted bytes.
 */
#include "testing/json_feed_whole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/json_read_paths.h"

namespace repowatch {
namespace {

// The whole-document reading; the streaming reader is checked against it on the way.
Result<std::vector<FeedEntry>> Read(std::string bytes) {
  // Has to run before the return statement, which moves the bytes out of the parameter.
  ExpectReadPathsAgree(bytes, "case");
  // The empty optional stands for a stream that ended without a failure.
  return ReadJsonFeedWhole(LoadedDocument{std::move(bytes), std::nullopt});
}

// Builds an expected entry without a published instant. Dates are checked field by field in
// ReadsThePublishedDate, so the rows compared with these entries carry no date_published other
// than null.
FeedEntry Entry(std::string title, std::string content, std::string link) {
  return FeedEntry{std::move(title), std::move(content), std::move(link), std::nullopt};
}

// The failure message up to its document excerpts.
std::string Problem(const Result<std::vector<FeedEntry>>& result) {
  // A success becomes a text that no row expects, so a document that is read although it should
  // fail shows up as a plain mismatch, and error() is not called on a success.
  if (result) return "(no failure)";
  const std::string& message = result.error().message;
  // When the marker is absent, find returns npos and substr keeps the whole message, so a message
  // without excerpts is still compared in full.
  return message.substr(0, message.find(", error found in #"));
}

TEST(ReadJsonFeedTest, DocumentsWithoutItemsGiveNoEntries) {
  // A missing, null or empty "items" and a list holding just null all succeed with zero entries,
  // and so does a document that is only null. White space is accepted on both sides of the object.
  for (const char* document : {"{}", " {\"title\":\"feed\"}\r\n\t ", "{\"items\":null}",
                               "{\"items\":[]}", "{\"items\":[null]}", "null"}) {
    Result<std::vector<FeedEntry>> entries = Read(document);
    // Stops the test on a failure, because the next line dereferences the result.
    ASSERT_TRUE(entries) << document << ": " << entries.error().message;
    EXPECT_TRUE(entries->empty()) << document;
  }
}

// One document and the entries it must give, in document order.
struct EntryCase {
  std::string document;
  std::vector<FeedEntry> entries;
};

TEST(ReadJsonFeedTest, MapsItemsOntoEntries) {
  // Non-empty content_html wins over content_text whichever comes first; an empty or null one
  // gives way to the text. The link comes from url alone, so external_url and id do not fill in
  // for an empty one. Of repeated keys the last counts, even when it is null and so clears the
  // earlier value. Strings are kept as decoded: no trimming, no entity or tag handling, and bytes
  // that are not UTF-8 pass through. U+0130 matches an i in a key, while the dotless U+0131 does
  // not, leaving that title empty.
  const EntryCase cases[] = {
      {R"({"version":"https://jsonfeed.org/version/1.1","items":[
           {"id":"1","url":"https://example.org/1","title":"One","content_html":"<p>1</p>"}]})",
       {Entry("One", "<p>1</p>", "https://example.org/1")}},
      {R"({"items":[{"content_html":"","content_text":"plain"}]})", {Entry("", "plain", "")}},
      {R"({"items":[{"content_text":"plain","content_html":"<b>html</b>"}]})",
       {Entry("", "<b>html</b>", "")}},
      {R"({"items":[{"content_html":null,"content_text":"plain"}]})", {Entry("", "plain", "")}},
      {R"({"items":[{"url":"","external_url":"https://elsewhere.example/","id":"https://id.example/"}]})",
       {Entry("", "", "")}},
      {R"({"items":[{"title":"a"},null,{"title":"b"}]})", {Entry("a", "", ""), Entry("b", "", "")}},
      {R"({"items":[{"title":"  spaced &amp; <i>kept</i>  "}]})",
       {Entry("  spaced &amp; <i>kept</i>  ", "", "")}},
      {R"({"items":[{"TITLE":"upper","Content_Html":"mixed","Url":"u"}]})",
       {Entry("upper", "mixed", "u")}},
      {R"({"items":[{"titles":"skipped","title":"kept"}]})", {Entry("kept", "", "")}},
      {R"({"items":[{"\u0074itle":"escaped key"}]})", {Entry("escaped key", "", "")}},
      {R"({"items":[{"T\u0130TLE":"dotted capital I"}]})", {Entry("dotted capital I", "", "")}},
      {R"({"items":[{"T\u0131tle":"dotless i","tıtle":"raw dotless i"}]})", {Entry("", "", "")}},
      {R"({"items":[{"titles":12,"hubs":[{"type":"x"}],"_ext":{"a":[true,null]}}]})",
       {Entry("", "", "")}},
      {R"({"items":[{"title":"first","title":"second"}]})", {Entry("second", "", "")}},
      {R"({"items":[{"title":"first","title":null}]})", {Entry("", "", "")}},
      {R"({"items":[{"title":"old"}],"items":[{"title":"new"}]})", {Entry("new", "", "")}},
      {R"({"items":[{"title":"old"}],"items":null})", {}},
      {R"({"items":[{"title":"caf\u00e9 \ud83d\ude00 \"q\"\n"}]})",
       {Entry("caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\"\n", "", "")}},
      {"{\"items\":[{\"title\":\"\xFF\xFE\"}]}", {Entry("\xFF\xFE", "", "")}},
      // Every key of the table with a value of its type, and null everywhere.
      {R"({"version":"1","title":"t","home_page_url":"h","feed_url":"f","description":"d",
           "user_comment":"c","next_url":"n","icon":"i","favicon":"v",
           "author":{"name":"a","url":"u","avatar":"p","extra":[1]},"expired":false,
           "authors":[{"name":"a"},null],"language":"en",
           "items":[{"id":"1","url":"u","external_url":"e","title":"t","content_html":"h",
             "content_text":"x","summary":"s","image":"i","banner_image":"b",
             "date_modified":"2024-01-01T00:00:00Z","author":{"name":"n"},"tags":["a",null,"b"],
             "attachments":[{"url":"u","mime_type":"m","title":"t","size_in_bytes":-9223372036854775808,
               "duration_in_seconds":9223372036854775807},null,{"size_in_bytes":null}],
             "authors":[null,{"avatar":"a"}],"language":"de"}]})",
       {Entry("t", "h", "u")}},
      {R"({"version":null,"title":null,"home_page_url":null,"feed_url":null,"description":null,
           "user_comment":null,"next_url":null,"icon":null,"favicon":null,"author":null,
           "expired":null,"authors":null,"language":null,
           "items":[{"id":null,"url":null,"external_url":null,"title":null,"content_html":null,
             "content_text":null,"summary":null,"image":null,"banner_image":null,
             "date_published":null,"date_modified":null,"author":null,"tags":null,
             "attachments":null,"authors":null,"language":null}]})",
       {Entry("", "", "")}},
  };
  for (const EntryCase& c : cases) {
    Result<std::vector<FeedEntry>> entries = Read(c.document);
    ASSERT_TRUE(entries) << c.document << "\n" << entries.error().message;
    EXPECT_EQ(*entries, c.entries) << c.document;
  }
}

TEST(ReadJsonFeedTest, ReadsThePublishedDate) {
  // Only date_published supplies the instant. A missing, empty or unparsable date is no failure:
  // the entry stays, undated, and date_modified does not replace it.
  Result<std::vector<FeedEntry>> entries = Read(R"({"items":[
      {"title":"dated","date_published":"2024-05-01T12:30:00+02:00"},
      {"title":"undated"},
      {"title":"empty date","date_published":""},
      {"title":"bad date","date_published":"sometime"},
      {"title":"modified only","date_modified":"2024-05-01T12:30:00+02:00"}]})");
  ASSERT_TRUE(entries) << entries.error().message;
  // Guards the indexing below, which runs up to element 4.
  ASSERT_EQ(entries->size(), 5u);
  ASSERT_TRUE((*entries)[0].published.has_value());
  // The offset is applied: 12:30 at +02:00 is 10:30 UTC, which is 37800 seconds past the midnight
  // at 1714521600, giving 1714559400.
  EXPECT_EQ((*entries)[0].published->seconds, 1714559400);
  EXPECT_EQ((*entries)[0].published->nanos, 0);
  // Entries 1 to 4 are the undated ones; their titles must survive although no date was obtained.
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_FALSE((*entries)[i].published.has_value()) << (*entries)[i].title;
    EXPECT_FALSE((*entries)[i].title.empty());
  }
}

TEST(ReadJsonFeedTest, SkipsDeeplyNestedUnknownValues) {
  // Ten times the 10000 levels at which the streaming reader gives up, so Read, which also runs
  // that reader, cannot be used for this document.
  const size_t depth = 100000;
  std::string document = "{\"hubs\":" + std::string(depth, '[') + std::string(depth, ']') +
                         ",\"items\":[{\"title\":\"t\",\"x\":";
  // The arrays under "hubs" test skipping at the feed level; these objects, each the value of key
  // "a" in the one around it, test it inside an item.
  for (size_t i = 0; i < depth; ++i) document += "{\"a\":";
  // The first run of braces closes the nested objects; the final three characters close the item,
  // the items array and the feed.
  document += "null" + std::string(depth, '}') + "}]}";
  // Deeper than the streaming reader goes: the whole-document decoder alone.
  Result<std::vector<FeedEntry>> entries =
      ReadJsonFeedWhole(LoadedDocument{std::move(document), std::nullopt});
  // The message is cut to 200 characters to keep the test output short.
  ASSERT_TRUE(entries) << entries.error().message.substr(0, 200);
  EXPECT_EQ(*entries, std::vector<FeedEntry>{Entry("t", "", "")});
}

TEST(ReadJsonFeedTest, IgnoresTheStreamFailure) {
  // The second member carries the stream failure. The bytes before it form a complete document, so
  // the reading must succeed with its single entry.
  Result<std::vector<FeedEntry>> entries =
      ReadJsonFeedWhole(LoadedDocument{R"({"items":[{"title":"t"}]})", "unexpected EOF"});
  ASSERT_TRUE(entries) << entries.error().message;
  EXPECT_EQ(entries->size(), 1u);
}

// One document and its expected failure text: up to the excerpts in the first table below, the
// entire message in the second.
struct FailureCase {
  std::string document;
  std::string problem;
};

// A path runs from the feed down to the failing value, with array elements shown as "[]item" or
// "[]author". Field names come from the key table, not from the document's spelling:
// "Size_In_Bytes" is reported as SizeInBytes.
TEST(ReadJsonFeedTest, NamesThePathAndProblemOfAFailure) {
  // Integer fields refuse fractions and exponents, each with its own message, and
  // 9223372036854775808 overflows because it is one above the largest signed 64-bit value. The row
  // with a leading NUL passes explicit lengths, 3 for the document and 38 for the message, since a
  // string built from a bare literal would end at the NUL. A form feed after the object counts as
  // leftover bytes because it is not JSON white space.
  const FailureCase cases[] = {
      {R"({"items":[{"id":42}]})",
       "feed.Items: []item: item.ID: ReadString: expects \" or n, but found 4"},
      {R"({"items":[{"tags":"release"}]})",
       "feed.Items: []item: item.Tags: ReadArray: expect [ or n, but found \""},
      {R"({"items":[{"tags":["a",3]}]})",
       "feed.Items: []item: item.Tags: []string: ReadString: expects \" or n, but found 3"},
      {R"({"expired":"yes"})", "feed.Expired: ReadBool: expect t or f, but found \""},
      {R"({"expired":1})", "feed.Expired: ReadBool: expect t or f, but found 1"},
      {R"({"title":{"a":1}})", "feed.Title: ReadString: expects \" or n, but found {"},
      {R"({"Description":[]})", "feed.Description: ReadString: expects \" or n, but found ["},
      {R"({"author":"me"})", "feed.Author: ReadObject: expect { or n, but found \""},
      {R"({"author":{"name":true}})",
       "feed.Author: author.Name: ReadString: expects \" or n, but found t"},
      {R"({"authors":{}})", "feed.Authors: ReadArray: expect [ or n, but found {"},
      {R"({"authors":[{"url":1}]})",
       "feed.Authors: []author: author.URL: ReadString: expects \" or n, but found 1"},
      {R"({"items":{}})", "feed.Items: ReadArray: expect [ or n, but found {"},
      {R"({"items":[1]})", "feed.Items: []item: ReadObject: expect { or n, but found 1"},
      {R"({"items":[{"title":"ok"},{"date_published":20240501}]})",
       "feed.Items: []item: item.DatePublished: ReadString: expects \" or n, but found 2"},
      {R"({"items":[{"author":[]}]})",
       "feed.Items: []item: item.Author: ReadObject: expect { or n, but found ["},
      {R"({"items":[{"authors":[{"avatar":false}]}]})",
       "feed.Items: []item: item.Authors: []author: author.Avatar: ReadString: expects \" or n, "
       "but found f"},
      {R"({"items":[{"attachments":{"url":"u"}}]})",
       "feed.Items: []item: item.Attachments: ReadArray: expect [ or n, but found {"},
      {R"({"items":[{"attachments":["u"]}]})",
       "feed.Items: []item: item.Attachments: []attachment: ReadObject: expect { or n, but found "
       "\""},
      {R"({"items":[{"attachments":[{"mime_type":0}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.MimeType: ReadString: "
       "expects \" or n, but found 0"},
      {R"({"items":[{"attachments":[{"size_in_bytes":1.5}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.SizeInBytes: ReadInt64: "
       "can not decode float as int"},
      {R"({"items":[{"attachments":[{"size_in_bytes":1e3}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.SizeInBytes: ReadInt64: "
       "object ended prematurely, unexpected char e"},
      {R"({"items":[{"attachments":[{"duration_in_seconds":9223372036854775808}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.DurationInSeconds: "
       "ReadInt64: "
       "overflow: 9223372036854775808"},
      {R"({"items":[{"attachments":[{"Size_In_Bytes":-99999999999999999999}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.SizeInBytes: ReadInt64: "
       "overflow"},
      {R"({"items":[{"attachments":[{"size_in_bytes":"12"}]}]})",
       "feed.Items: []item: item.Attachments: []attachment: attachment.SizeInBytes: ReadInt64: "
       "unexpected character: \""},
      {"\xEF\xBB\xBF{}", "ReadObject: expect { or n, but found \xEF"},
      {std::string("\0{}", 3), std::string("ReadObject: expect { or n, but found \0", 38)},
      {"[]", "ReadObject: expect { or n, but found ["},
      {"{} {}", "Unmarshal: there are bytes left after unmarshal"},
      {"{}\n\x0c", "Unmarshal: there are bytes left after unmarshal"},
      // Documents that are not well-formed, as only a direct call can pass.
      {"", "ReadObject: unexpected end of input"},
      {R"({"title":"open)", "feed.Title: ReadString: unexpected end of input"},
      {R"({"title":"a\qb"})", "feed.Title: ReadString: invalid escape char after \\, found q"},
      {R"({"title":"a")", "ReadObject: unexpected end of input"},
      {R"({"title":"a" "b":1})", "ReadObject: expect , or }, but found \""},
      {R"({"title" "a"})", "ReadObject: expect : after object field, but found \""},
      {R"({title:"a"})", "ReadObject: expect \" or }, but found t"},
      {R"({"items":[{"title":"a"} {}]})", "feed.Items: ReadArray: expect , or ], but found {"},
      {R"({"items":[{"x":[1,}]})", "feed.Items: []item: Skip: expect a value, but found }"},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(Problem(Read(c.document)), c.problem) << c.document;
  }
}

TEST(ReadJsonFeedTest, QuotesTheDocumentAroundTheFailure) {
  // The number after # is the position of the offending byte within the short excerpt, not within
  // the document. In the first row the 4 is byte 17 of the document; the excerpt starts at byte 8,
  // making it the 10th. With fewer than ten bytes up to the failure, the excerpt starts at the
  // document's beginning, as in the #1 row. The bigger context reaches back 50 bytes in the same
  // way: in the last row, 37 of the 60 letters plus 13 further bytes, ending at the offending
  // quote.
  const FailureCase cases[] = {
      {R"({"items":[{"id":42}]})",
       R"(feed.Items: []item: item.ID: ReadString: expects " or n, but found 4, error found in #10 )"
       R"(byte of ...|":[{"id":42}]}|..., bigger context ...|{"items":[{"id":42}]}|...)"},
      {"\xEF\xBB\xBF{}",
       "ReadObject: expect { or n, but found \xEF, error found in #1 byte of "
       "...|\xEF\xBB\xBF{}|..., "
       "bigger context ...|\xEF\xBB\xBF{}|..."},
      {R"({"title":"x"} {})",
       R"(Unmarshal: there are bytes left after unmarshal, error found in #10 byte of )"
       R"(...|le":"x"} {}|..., bigger context ...|{"title":"x"} {}|...)"},
      {R"({"title":")" + std::string(60, 'a') + R"(","expired":"yes"})",
       R"(feed.Expired: ReadBool: expect t or f, but found ", error found in #10 byte of )"
       R"(...|expired":"yes"}|..., bigger context ...|)" +
           std::string(37, 'a') + R"(","expired":"yes"}|...)"},
  };
  for (const FailureCase& c : cases) {
    Result<std::vector<FeedEntry>> entries = Read(c.document);
    ASSERT_FALSE(entries) << c.document;
    // Compares the full message rather than Problem's shortened one, because the excerpts are what
    // is under test.
    EXPECT_EQ(entries.error().message, c.problem);
  }
}

}  // namespace
}  // namespace repowatch
