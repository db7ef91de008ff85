#include "feed/detect/document_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "feed/detect/detect.h"
#include "feed/detect/read_feed.h"
#include "testing/detect_whole.h"

namespace repowatch {
namespace {

// Counts the chunks pulled from it, so tests see how far detection read.
class CountingStream final : public DocumentStream {
 public:
  explicit CountingStream(MemoryDocumentStream& source) : source_(source) {}
  Result<std::string_view> Next() override {
    Result<std::string_view> chunk = source_.Next();
    if (chunk && !chunk->empty()) pulled_bytes += chunk->size();
    return chunk;
  }
  size_t pulled_bytes = 0;

 private:
  MemoryDocumentStream& source_;
};

const size_t kChunkSizes[] = {1, 2, 3, 7, 4096, MemoryDocumentStream::kDefaultChunkSize};

// Detection over a stream decides as detection over the whole document, except that a "{"
// is left to the JSON Feed reader; and the replay hands the reader every byte and the
// stream's failure, whatever detection read.
TEST(DocumentStartTest, DetectionAgreesWithTheWholeDocumentAndReplaysEveryByte) {
  const std::string cases[] = {
      "",
      " \r\n\t\xef\xbb\xbf\xfe\xff",
      "\xef\xbb\xbf<feed xmlns=\"http://www.w3.org/2005/Atom\"/>",
      std::string("\0\0<feed/>", 9),
      "<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE rss><rss version=\"2.0\"><channel/></rss>",
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
      "<html><body/></html>",
      "<?xml version=\"1.1\"?><feed/>",
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><feed>\xe9</feed>",
      "<",
      "<fe",
      "<!-- only a comment -->",
      std::string("\xff\xfe<\0f\0e\0e\0d\0>\0", 14),
      "\n\n{\"items\": []} trailing bytes",
      "{\"items\": [",
      "[{\"items\": []}]",
      "plain text",
  };
  for (const std::string& bytes : cases) {
    FeedKind whole = DetectFeedKind(bytes);
    for (size_t chunk_size : kChunkSizes) {
      for (std::optional<std::string> error :
           {std::optional<std::string>(), std::optional<std::string>("cut")}) {
        SCOPED_TRACE(testing::Message() << "chunks of " << chunk_size << ", error "
                                        << error.has_value() << ": " << bytes);
        MemoryDocumentStream source(bytes, error, chunk_size);
        DocumentStart start(source);
        Result<FeedKind> kind = DetectFeedKind(start);
        ASSERT_TRUE(kind.has_value());
        const bool brace =
            bytes.find_first_not_of(" \r\n\t\xef\xbb\xbf\xfe\xff", 0) != std::string::npos &&
            bytes[bytes.find_first_not_of(" \r\n\t\xef\xbb\xbf\xfe\xff")] == '{';
        EXPECT_EQ(*kind, brace ? FeedKind::kJSON : whole);
        LoadedDocument replayed = ReadToEnd(start);
        EXPECT_EQ(replayed.bytes, bytes);
        EXPECT_EQ(replayed.stream_error, error);
      }
    }
  }
}

// Detection reads the start only: up to the root's start tag, or the first significant byte.
TEST(DocumentStartTest, DetectionReadsOnlyTheStart) {
  const std::string rest(kMaxDocumentStartBytes + 100000, 'x');
  struct Case {
    std::string bytes;
    FeedKind want;
    size_t most_pulled;
  } cases[] = {
      {"\n{" + rest, FeedKind::kJSON, 2},
      // The XML reader reads ahead a window of a few kilobytes; no more than that.
      {"<feed>" + rest, FeedKind::kAtom, 8192},
      {"  <?xml version=\"1.0\"?><rss a=\"b\">" + rest, FeedKind::kRSS, 8192},
      {"<html>" + rest, FeedKind::kUnknown, 8192},
  };
  for (const Case& c : cases) {
    MemoryDocumentStream memory(c.bytes, std::nullopt, 1);
    CountingStream source(memory);
    DocumentStart start(source);
    Result<FeedKind> kind = DetectFeedKind(start);
    ASSERT_TRUE(kind.has_value());
    EXPECT_EQ(*kind, c.want);
    EXPECT_LE(source.pulled_bytes, c.most_pulled) << c.bytes.substr(0, 40);
    EXPECT_EQ(ReadToEnd(start).bytes, c.bytes);
  }
}

// What detection keeps is bounded: a start longer than that fails with a message naming the
// bound, whether it is skipped bytes, markup before the root or the root's start tag; a
// start just inside it is detected.
TEST(DocumentStartTest, LongStartFailsWithTheLimit) {
  const size_t kMax = kMaxDocumentStartBytes;
  struct Case {
    std::string bytes;
    std::optional<FeedKind> want;  // nullopt: the limit's failure
  } cases[] = {
      {std::string(kMax + 10, ' ') + "<feed/>", std::nullopt},
      {std::string(kMax + 10, '\n') + "{}", std::nullopt},
      {"<!--" + std::string(kMax + 100000, 'c') + "--><feed/>", std::nullopt},
      {"<feed a=\"" + std::string(kMax + 100000, 'a') + "\"/>", std::nullopt},
      {std::string(kMax - 100, ' ') + "<feed/>", FeedKind::kAtom},
      {"<!--" + std::string(kMax - 100, 'c') + "--><rss/>", FeedKind::kRSS},
      {std::string(kMax - 100, ' ') + "{", FeedKind::kJSON},
      // A syntax error well inside the bound is no limit failure, however long the rest; nor
      // is a root name past the XML reader's own bound on names.
      {"<!-- a -- b -->" + std::string(kMax + 10, ' '), FeedKind::kUnknown},
      {"<" + std::string(kMax + 100000, 'f') + "/>", FeedKind::kUnknown},
  };
  for (const Case& c : cases) {
    MemoryDocumentStream source(c.bytes);
    DocumentStart start(source);
    Result<FeedKind> kind = DetectFeedKind(start);
    SCOPED_TRACE(c.bytes.substr(0, 12));
    if (c.want) {
      ASSERT_TRUE(kind.has_value()) << kind.error().message;
      EXPECT_EQ(*kind, *c.want);
      EXPECT_EQ(ReadToEnd(start).bytes.size(), c.bytes.size());
    } else {
      ASSERT_FALSE(kind.has_value());
      EXPECT_EQ(kind.error().message, kDocumentStartTooLong);
      Result<std::vector<FeedEntry>> entries = ReadFeed(LoadedDocument{c.bytes, std::nullopt});
      ASSERT_FALSE(entries.has_value());
      EXPECT_EQ(entries.error().message, kDocumentStartTooLong);
    }
  }
}

}  // namespace
}  // namespace repowatch
