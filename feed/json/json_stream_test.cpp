// The streaming JSON Feed reader against the whole-document decoder: generated, damaged and
// corpus documents, every chunk size and dated limit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "feed/document.h"
#include "feed/json/json_feed.h"
#include "feed/json/json_stream_tokenizer.h"
#include "testing/corpus.h"
#include "testing/json_read_paths.h"

namespace repowatch {

namespace {

// Random JSON Feed documents: mostly well-formed, with rare type errors, bad JSON, repeated
// "items", nulls, escapes, long texts, and leading and trailing bytes of every kind.
class FeedMaker {
 public:
  // std::mt19937 gives the same sequence for a seed on every platform, so a failing document can
  // be made again by rerunning its test. The state carries over from one document to the next, so
  // reaching "generated #5" takes making the five before it.
  explicit FeedMaker(uint32_t seed) : rng_(seed) {}

  // Returns the next document, an object of 1 to 6 members. It holds at least its two braces,
  // which the byte-flipping test relies on when it takes a remainder by the document's size.
  // Adding or removing a draw anywhere below changes this document and those after it for the same
  // seed.
  std::string Make() {
    // Bad JSON and type errors in a fifth of the documents each, so that most are read.
    bad_json_ = Below(5) == 0;
    type_errors_ = Below(5) == 0;
    std::string out;
    switch (Below(16)) {
      case 0: out += " \r\n\t"; break;
      case 1: out += "\xEF\xBB\xBF"; break;
      // The length is passed because a plain literal would be appended only up to its NUL, leaving
      // just the line feed.
      case 2: out += std::string("\n\0", 2); break;
      case 3: out += "\n"; break;
      default: break;
    }
    out += "{";
    const int members = static_cast<int>(Below(6)) + 1;
    for (int i = 0; i < members; ++i) {
      if (i > 0) out += ",";
      Space(&out);
      FeedMember(&out);
      Space(&out);
    }
    out += "}";
    switch (Below(24)) {
      case 0: out += " {}"; break;
      // A form feed is not one of JSON's four whitespace bytes, so this tail is not blank space to
      // a JSON reader, unlike the line feed of cases 3 and 4.
      case 1: out += "\n\x0c"; break;
      case 2: out += "trailing <html> bytes"; break;
      case 3:
      case 4: out += "\n"; break;
      default: break;
    }
    return out;
  }

 private:
  // A number from 0 to n - 1; n must not be 0. The plain remainder gives the same result with
  // every standard library, which std::uniform_int_distribution does not promise.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  // A type error, or bad JSON, at one place of the documents that have them.
  bool Rare() { return type_errors_ && Below(25) == 0; }
  // With the flag off, && skips the draw, as it does in Rare(). With the flag on, each place is
  // hit about once in 25, so a short document may still come out undamaged.
  bool Bad() { return bad_json_ && Below(25) == 0; }

  void Space(std::string* out) {
    if (Below(4) == 0) *out += " \n\t"[Below(3)];
  }

  void Text(std::string* out) {
    static const char* const kTexts[] = {"",
                                         "plain",
                                         "  spaced  ",
                                         "caf\\u00e9 \\u4E2D",
                                         "\\ud83d\\ude00",
                                         "lone \\ud83d high",
                                         "\\\"quoted\\\" \\\\ \\/ \\b\\f\\n\\r\\t",
                                         "\xFF\xFE raw",
                                         "<p>html &amp; more</p>",
                                         "\\u003cli\\u003eescaped markup\\u003c/li\\u003e"};
    *out += '"';
    if (Below(6) == 0) {
      // Long enough to reach past the excerpts and across many small chunks.
      *out += std::string(Below(150) + 40, 'x');
      *out += kTexts[Below(10)];
      *out += std::string(Below(90), 'y');
    } else {
      *out += kTexts[Below(10)];
    }
    if (Bad()) *out += '\x01';  // a raw control byte: not well-formed
    *out += '"';
  }

  // null is drawn apart from Rare(), so it also turns up in documents without type errors; the
  // number 42 needs type_errors_.
  void StringValue(std::string* out) {
    if (Below(10) == 0) {
      *out += "null";
    } else if (Rare()) {
      *out += "42";
    } else {
      Text(out);
    }
  }

  // Below depth 4 the draw also covers arrays and objects; from depth 4 on it covers just the
  // first four cases, which do not recurse. Called with depth 0, this nests at most four
  // containers.
  void AnyValue(std::string* out, int depth) {
    switch (depth > 3 ? Below(4) : Below(7)) {
      case 0: Text(out); break;
      case 1: *out += "-12.5e+3"; break;
      case 2: *out += Below(2) ? "true" : "false"; break;
      case 3: *out += "null"; break;
      case 4:
        *out += "[";
        // The count is drawn once, in the initializer; in the condition it would be drawn again on
        // each pass. With no elements, the ",]" below gives "[,]", which is malformed as well.
        for (uint32_t i = 0, n = Below(4); i < n; ++i) {
          if (i > 0) *out += ",";
          AnyValue(out, depth + 1);
        }
        *out += Bad() ? ",]" : "]";
        break;
      default:
        *out += "{";
        // The up to two members share the name "k", so nested objects also cover repeated names.
        for (uint32_t i = 0, n = Below(3); i < n; ++i) {
          if (i > 0) *out += ",";
          *out += "\"k\":";
          AnyValue(out, depth + 1);
        }
        *out += "}";
        break;
    }
  }

  // Writes a quoted name and its colon, one in eight with the first letter raised: "title" becomes
  // "Title". The key must not be empty. The shift is plain arithmetic, so "_ext" becomes "?ext"
  // (95 - 97 + 65 = 63), which is still a valid JSON name.
  void Key(std::string* out, const char* key) {
    *out += '"';
    std::string name = key;
    if (Below(8) == 0) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    *out += name;
    *out += "\":";
    Space(out);
  }

  // Six of the ten draws lead to "items", so a document of several members often repeats the list.
  void FeedMember(std::string* out) {
    switch (Below(10)) {
      case 0:
        Key(out, "title");
        StringValue(out);
        break;
      case 1:
        Key(out, "expired");
        *out += Rare() ? "\"yes\"" : (Below(2) ? "true" : "null");
        break;
      case 2:
        Key(out, "author");
        Author(out);
        break;
      case 3:
        Key(out, "hubs");
        AnyValue(out, 0);
        break;
      default:
        Key(out, "items");
        Items(out);
        break;
    }
  }

  void Author(std::string* out) {
    if (Below(5) == 0) {
      *out += Rare() ? "[]" : "null";
      return;
    }
    *out += "{\"name\":";
    StringValue(out);
    *out += ",\"avatar\":";
    StringValue(out);
    *out += "}";
  }

  // One list in twelve is null, or an object when Rare() hits; the others have 0 to 13 items.
  void Items(std::string* out) {
    if (Below(12) == 0) {
      *out += Rare() ? "{}" : "null";
      return;
    }
    *out += "[";
    for (uint32_t i = 0, n = Below(14); i < n; ++i) {
      if (i > 0) *out += ",";
      Space(out);
      Item(out);
    }
    *out += "]";
  }

  void Item(std::string* out) {
    if (Below(8) == 0) {
      *out += "null";
      return;
    }
    if (Rare()) {
      *out += "\"not an item\"";
      return;
    }
    *out += "{";
    bool first = true;
    // Writes the separator and name of the next member. `first` is captured by reference and also
    // serves the date added after the loop, so no comma is written there when the loop added
    // nothing.
    auto member = [&](const char* key) {
      if (!first) *out += ",";
      first = false;
      Key(out, key);
    };
    // Two timestamps with a zone, one date in the HTTP style, a word that is no date, and an empty
    // string.
    static const char* const kDates[] = {"2024-05-01T12:30:00+02:00", "2023-01-02T03:04:05Z",
                                         "Mon, 02 Jan 2006 15:04:05 GMT", "sometime", ""};
    // Up to eight members, each drawn on its own, so an item can repeat a name or have none. Two
    // of the eleven draws, 9 and 10, fall to the date.
    for (uint32_t i = 0, n = Below(9); i < n; ++i) {
      switch (Below(11)) {
        case 0:
          member("title");
          StringValue(out);
          break;
        case 1:
          member("url");
          StringValue(out);
          break;
        case 2:
          member("content_html");
          StringValue(out);
          break;
        case 3:
          member("content_text");
          StringValue(out);
          break;
        case 4:
          member("id");
          StringValue(out);
          break;
        case 5:
          member("tags");
          *out += Rare() ? "\"release\"" : "[\"a\",null,\"b\"]";
          break;
        case 6:
          member("attachments");
          *out += "[{\"url\":\"u\",\"size_in_bytes\":";
          {
            // Mostly at the edges of a signed 64-bit integer: its smallest value, one past its
            // largest, and numbers too long even for 64 unsigned bits. The fraction, the exponent
            // and the quoted number are not whole numbers in form. Eleven times in twelve 1024 is
            // written instead, so that these seldom end a reading early.
            static const char* const kNumbers[] = {"1048576",
                                                   "-9223372036854775808",
                                                   "null",
                                                   "9223372036854775808",
                                                   "1.5",
                                                   "2e3",
                                                   "-99999999999999999999",
                                                   "\"12\"",
                                                   "0",
                                                   "123456789012345678901234567890"};
            *out += Below(12) == 0 ? kNumbers[Below(10)] : "1024";
          }
          *out += "}]";
          break;
        case 7:
          member("author");
          Author(out);
          break;
        case 8:
          member("_ext");
          AnyValue(out, 0);
          break;
        default:
          member("date_published");
          if (Rare()) {
            *out += "20240501";
          } else {
            *out += '"';
            *out += kDates[Below(5)];
            *out += '"';
          }
          break;
      }
    }
    // Most items are dated, so that the limits cut.
    if (Below(3) != 0) {
      // This comes after the drawn members, so it is a second date_published when the loop already
      // wrote one. The last digit of the day runs from '1' to '9', giving 2022-02-01 to
      // 2022-02-09.
      member("date_published");
      *out += "\"2022-02-0";
      *out += static_cast<char>('1' + Below(9));
      *out += "T10:00:00Z\"";
    }
    *out += "}";
  }

  std::mt19937 rng_;
  bool bad_json_ = false;
  bool type_errors_ = false;
};

TEST(JsonReadPathsTest, AgreeOnGeneratedFeeds) {
  FeedMaker maker(20240501);
  // The first disagreement ends the loop, so one cause does not fill the log with hundreds of
  // failures.
  for (int i = 0; i < 400; ++i) {
    if (!ExpectReadPathsAgree(maker.Make(), "generated #" + std::to_string(i))) break;
  }
}

TEST(JsonReadPathsTest, AgreeOnEveryTruncation) {
  FeedMaker maker(7);
  // The header has no increment: `i` counts the documents accepted, and one of the wrong size is
  // passed over without using up a turn.
  for (int i = 0; i < 6;) {
    const std::string document = maker.Make();
    // Documents of a few hundred bytes: each cut is read 42 times.
    if (document.size() < 200 || document.size() > 600) continue;
    ++i;
    // Both ends are included: size 0 reads an empty document and the last pass reads it uncut.
    for (size_t size = 0; size <= document.size(); ++size) {
      if (!ExpectReadPathsAgree(document.substr(0, size),
                                "feed #" + std::to_string(i) + " cut to " + std::to_string(size))) {
        return;
      }
    }
  }
}

TEST(JsonReadPathsTest, AgreeOnFlippedBytes) {
  FeedMaker maker(99);
  std::mt19937 rng(5);
  static const char kBytes[] = {'"', '\\', '{',  '}', '[',    ']', ',', ':', '0',
                                'n', ' ',  '\0', 'x', '\x80', 'e', '.', '-'};
  for (int i = 0; i < 300; ++i) {
    std::string document = maker.Make();
    // The bound is drawn anew on each check. The first check holds whatever is drawn, the second
    // in two cases of three, the third in one of three, and the fourth cannot hold, so 1 to 3
    // bytes are written.
    for (int flips = 0; flips <= static_cast<int>(rng() % 3); ++flips) {
      // kBytes is a list of single chars without a terminator, so sizeof is its number of entries
      // and the '\0' in it is a deliberate choice. The byte drawn may equal the one it replaces,
      // leaving the document as it was.
      document[rng() % document.size()] = kBytes[rng() % sizeof kBytes];
    }
    if (!ExpectReadPathsAgree(document, "flipped #" + std::to_string(i))) break;
  }
}

TEST(JsonReadPathsTest, AgreeOnHandPickedDocuments) {
  const std::string long_text(200, 'a');
  const std::string documents[] = {
      "{}",
      "",
      "   ",
      "\xEF\xBB\xBF",
      "<feed/>",
      "[1]",
      "{\"items\":[",
      "null",
      // A type error before the limit, after it, and in a later "items".
      R"({"items":[{"id":1,"date_published":"2024-01-01T00:00:00Z"}]})",
      R"({"items":[{"date_published":"2024-01-01T00:00:00Z"},{"id":1}]})",
      R"({"items":[{"date_published":"2024-01-01T00:00:00Z"}],"items":[{"tags":"x"}]})",
      // Bad JSON after a type error, before it, and after the end of the first value.
      R"({"items":[{"id":1}],"x":[1,]})",
      R"({"x":[1,],"items":[{"id":1}]})",
      R"({"items":[{"id":1}]} [1,])",
      // The number failures, each followed by more of the number.
      R"({"items":[{"attachments":[{"size_in_bytes":12345678901234567890123}]}]})",
      R"({"items":[{"attachments":[{"size_in_bytes":-1.25e7}]}]})",
      R"({"items":[{"attachments":[{"size_in_bytes":7E+2}]}]})",
      R"({"items":[{"attachments":[{"size_in_bytes":9223372036854775808}]}]})",
      R"({"items":[{"attachments":[{"size_in_bytes":01}]}]})",
      // Failures far into long texts, so that the excerpts come from the kept window.
      "{\"title\":\"" + long_text + "\",\"expired\":\"" + long_text + "\"}",
      "\xEF\xBB\xBF{\"title\":\"" + long_text + "\"}",
      std::string(300, ' ') + "\xFE{}",
      "{\"title\":\"" + long_text + "\"}   " + long_text,
      // Keys long, escaped, and in capitals.
      "{\"" + long_text + "\":1,\"items\":[{\"TITLE\":\"t\",\"T\\u0130TLE\":\"u\"}]}",
      R"({"items":[{"date_published":"2024-01-01T00:00:00Z","\u0074itle":"a"}]})",
      // Surrogates at the end of a string, and one cut off.
      R"({"title":"\ud83d"})",
      R"({"title":"\ud83d\u00"})",
      R"({"items":[{"title":"\ud83d\ude00","date_published":"2024-01-01T00:00:00Z"}]})",
  };
  // The result is not used to stop here, so one disagreement does not hide those of later
  // documents.
  for (const std::string& document : documents) ExpectReadPathsAgree(document, "hand-picked");
}

TEST(JsonReadPathsTest, AgreeOnTheCorpus) {
  int files = 0;
  for (const CorpusFile& file : CorpusFiles()) {
    if (file.path.extension() != ".json") continue;
    ExpectReadPathsAgree(file.bytes, file.path.string());
    ++files;
  }
  // Without this the test would pass having compared nothing, should the corpus be missing or hold
  // no .json file.
  EXPECT_GT(files, 0) << "no JSON documents under " << CorpusDirectory();
}

// Entries dated and undated in two "items" lists: what each limit keeps.
TEST(ReadJsonFeedTest, KeepsTheDatedEntriesUpToTheLimitOfTheLastItems) {
  const std::string document =
      R"({"items":[{"title":"old","date_published":"2024-01-01T00:00:00Z"}],
      "items":[{"title":"u1"},{"title":"d1","date_published":"2024-01-01T00:00:00Z"},
               {"title":"u2"},{"title":"d2","date_published":"2024-01-02T00:00:00Z"},
               {"title":"d3","date_published":"2024-01-03T00:00:00Z"}]})";
  // "old" appears in no row, as the second "items" replaces the first. The undated u1 and u2 come
  // back just for kAllEntries: even a limit of 10, above the five items, leaves them out. The
  // entries stay in document order, and each title is followed by a space, as in the string built
  // below.
  const std::pair<size_t, std::string> cases[] = {
      {0, ""},          {1, "d1 "},        {2, "d1 d2 "},
      {3, "d1 d2 d3 "}, {10, "d1 d2 d3 "}, {kAllEntries, "u1 d1 u2 d2 d3 "},
  };
  for (const auto& [limit, titles] : cases) {
    MemoryDocumentStream stream(document, std::nullopt, 5);
    Result<std::vector<FeedEntry>> entries = ReadJsonFeed(stream, limit);
    ASSERT_TRUE(entries) << entries.error().message;
    std::string got;
    for (const FeedEntry& entry : *entries) got += entry.title + " ";
    EXPECT_EQ(got, titles) << "limit " << limit;
  }
}

TEST(ReadJsonFeedTest, NestingDeeperThanTheLimitFails) {
  const size_t limit = JsonStreamTokenizer::kMaxDepth;
  // The top-level object, "items" and the item hold 3 of the levels.
  auto nested = [](size_t levels) {
    // `levels` must be at least 3, or the unsigned subtraction wraps. For 10000 levels this writes
    // 9997 "[" and as many "]".
    return "{\"items\":[{\"_ext\":" + std::string(levels - 3, '[') + std::string(levels - 3, ']') +
           "}]}";
  };
  const std::string deepest_document = nested(limit);
  MemoryDocumentStream deepest(deepest_document);
  EXPECT_TRUE(ReadJsonFeed(deepest, 1));

  const std::string too_deep = nested(limit + 1);
  MemoryDocumentStream stream(too_deep, std::nullopt, 7);
  Result<std::vector<FeedEntry>> entries = ReadJsonFeed(stream, 1);
  ASSERT_FALSE(entries);
  // The reading stops just past the opening bracket that is one too many, which is the innermost
  // one. So the 50 bytes before the position are all "[" and the 50 after it all "]". The 10000 is
  // spelled out and has to follow kMaxDepth if that changes.
  EXPECT_EQ(entries.error().message,
            "feed.Items: []item: Skip: more than 10000 levels of nesting, error found in #10 byte "
            "of ...|[[[[[[[[[[]]]]]]]]]]|..., bigger context ...|" +
                std::string(50, '[') + std::string(50, ']') + "|...");
}

}  // namespace
}  // namespace repowatch
