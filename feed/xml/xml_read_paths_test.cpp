// The reader takes two paths through an element's content: event by event, decoding every
// text, and read whole or skipped, checking texts in place. Both must fail on the same
// documents with the same message and stand at the same line and offset afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/xml/xml_pull_reader.h"
#include "testing/corpus.h"

namespace repowatch {
namespace {

enum class Path { kEvents, kWhole, kSkip };

// Walks `document`, taking `path` through every element that starts at `depth`, and records
// where the reader stands after each such element and how the walk ends.
std::string Walk(const std::string& document, Path path, int depth) {
  XmlPullReader reader(document);
  std::string trace;
  auto stand = [&] {
    trace += std::to_string(reader.line()) + ":" + std::to_string(reader.offset()) + " " +
             XmlEventName(reader.event()) + " " + reader.local() + "\n";
  };
  for (;;) {
    auto event = reader.Next();
    if (!event) return trace + "error: " + event.error().message;
    if (*event == XmlEvent::kEndDocument) return trace + "end";
    if (*event != XmlEvent::kStartTag || reader.depth() != depth) continue;
    switch (path) {
      case Path::kEvents:
        for (;;) {
          auto inner = reader.NextToken();
          if (!inner) return trace + "error: " + inner.error().message;
          if (*inner == XmlEvent::kEndTag && reader.depth() < depth) break;
        }
        break;
      case Path::kWhole:
        if (auto whole = reader.ReadElementWhole(); !whole) {
          return trace + "error: " + whole.error().message;
        }
        break;
      case Path::kSkip:
        if (auto skipped = reader.SkipElement(); !skipped) {
          return trace + "error: " + skipped.error().message;
        }
        break;
    }
    stand();
  }
}

void ExpectSamePaths(const std::string& document, const std::string& label) {
  for (int depth : {1, 2}) {
    const std::string events = Walk(document, Path::kEvents, depth);
    EXPECT_EQ(Walk(document, Path::kWhole, depth), events) << label << " depth " << depth;
    EXPECT_EQ(Walk(document, Path::kSkip, depth), events) << label << " depth " << depth;
  }
}

// A small feed with every kind of content: references of each form, character data,
// comments, an instruction, attributes in both quotes, CR LF, non-ASCII text and a
// stray end tag.
const char kSample[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:m=\"urn:m\">\r\n"
    " <entry a='x &amp; y' b=\"&#x41;&#66;\" c=unquoted d>\n"
    "  <title>caf\xC3\xA9 \xE4\xB8\xAD &lt;b&gt; &#39;q&#39; &nbsp; &#X41; &#; &amp</title>\n"
    "  <content type=\"html\">&lt;p&gt;text &amp;amp; more&lt;/p&gt;\r\n"
    "line two \xF0\x9F\x98\x80 ]] ] &#x1F600;</content>\n"
    "  <m:x><![CDATA[ <raw> & ]] \r\n ]]><!-- note --><?pi data?><m:y/></m:x>\n"
    " </entry>\n"
    " <entry><id>two</id><p><q>stray</entry>\n"
    " <entry><id>three</id></entry>\n"
    "</feed>\n";

TEST(XmlReadPaths, SampleReadsAlikeOnEveryPath) {
  const std::string sample = kSample;
  EXPECT_TRUE(Walk(sample, Path::kEvents, 2).ends_with("\nend")) << Walk(sample, Path::kEvents, 2);
  ExpectSamePaths(sample, "sample");
}

TEST(XmlReadPaths, DamagedSamplesFailAlikeOnEveryPath) {
  const std::string sample = kSample;
  const std::vector<std::string> damages = {
      std::string(1, '\0'),
      "\x01",
      "\x80",
      "\xFF",
      "\xC3",
      "\xE4\xB8",
      "\xED\xA0\x80",
      "\xEF\xBF\xBE",
      "\xF4\x90\x80\x80",
      "<",
      "&",
      "&#",
      "&#0;",
      "&#x0;",
      "&#xD800;",
      "&#xFFFE;",
      "&#1114112;",
      "&#x110000;",
      "&#12",
      "]]>",
      "]]",
      "\r",
      "'",
      "\"",
      ">",
      "</",
      "<!",
      "<!-",
      "--",
      "<![",
      "/",
      "=",
      ":",
  };
  for (size_t at = 0; at <= sample.size(); ++at) {
    ExpectSamePaths(sample.substr(0, at), "cut at " + std::to_string(at));
    for (const std::string& damage : damages) {
      std::string inserted = sample;
      inserted.insert(at, damage);
      ExpectSamePaths(inserted, "inserted at " + std::to_string(at));
      if (at < sample.size()) {
        std::string replaced = sample;
        replaced.replace(at, 1, damage);
        ExpectSamePaths(replaced, "replaced at " + std::to_string(at));
      }
    }
  }
}

TEST(XmlReadPaths, CorpusReadsAlikeOnEveryPath) {
  int files = 0;
  for (const CorpusFile& file : CorpusFiles()) {
    ExpectSamePaths(file.bytes, file.path.string());
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus under " << CorpusDirectory();
}

}  // namespace
}  // namespace repowatch
