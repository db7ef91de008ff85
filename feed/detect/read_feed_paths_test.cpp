// ReadFeed pulls a document through a stream, detects its kind from the start it keeps and
// lets the reader stop keeping entries after the dated limit. Whatever the chunking and the
// limit, it must give what the full reading of the whole document gives (detection over the
// whole document, every entry kept), cut to its first dated entries: the same entries, or
// the same failure text. Compared here on the corpus, generated feeds and damaged copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/feed_generator.h"
#include "feed/detect/read_feed.h"
#include "testing/corpus.h"
#include "testing/detect_whole.h"

namespace repowatch {
namespace {

using Entries = Result<std::vector<FeedEntry>>;

// The full reading: the whole document loaded, its kind detected over all of it, every entry
// read; then the cut a reader given `dated_limit` makes.
Entries FullReadingCut(const std::string& bytes, const std::optional<std::string>& error,
                       size_t dated_limit) {
  FeedKind kind = DetectFeedKind(bytes);
  if (kind == FeedKind::kUnknown) return Fail("Failed to detect feed type");
  MemoryDocumentStream whole(bytes, error, bytes.size() + 1);
  Entries entries = ReadFeedOfKind(kind, whole, kAllEntries);
  if (entries) KeepFirstDated(&*entries, dated_limit);
  return entries;
}

std::string Show(const Entries& entries) {
  if (!entries) return "error: " + entries.error().message;
  std::string text = std::to_string(entries->size()) + " entries\n";
  for (const FeedEntry& e : *entries) {
    text += e.title + "|" + e.link + "|" + e.content + "|" +
            (e.published
                 ? std::to_string(e.published->seconds) + "." + std::to_string(e.published->nanos)
                 : std::string("undated")) +
            "\n";
  }
  return text;
}

const size_t kChunkSizes[] = {1, 2, 3, 7, 64, 4096, MemoryDocumentStream::kDefaultChunkSize};
const size_t kLimits[] = {0, 1, 2, kAllEntries};

// Compares ReadFeed with the full reading for every dated limit, each in a different chunk
// size (rotating with `seed`, so that a run over many documents meets them all).
void ExpectSameAsFullReading(const std::string& bytes, const std::optional<std::string>& error,
                             const std::string& label, size_t seed) {
  const Entries full = FullReadingCut(bytes, error, kAllEntries);
  for (size_t i = 0; i < std::size(kLimits); ++i) {
    const size_t limit = kLimits[i];
    const size_t chunk = kChunkSizes[(seed + i) % std::size(kChunkSizes)];
    Entries want = full;
    if (want) KeepFirstDated(&*want, limit);
    MemoryDocumentStream stream(bytes, error, chunk);
    const Entries got = ReadFeed(stream, limit);
    ASSERT_EQ(Show(got), Show(want))
        << label << ", limit " << limit << ", chunks of " << chunk << (error ? ", broken off" : "");
  }
}

// The document, cut at a few places (ending there cleanly and broken off) and with a few
// bytes replaced, each compared.
void ExpectSameAsFullReadingDamaged(const std::string& bytes, const std::string& label,
                                    int places) {
  ExpectSameAsFullReading(bytes, std::nullopt, label, 0);
  ExpectSameAsFullReading(bytes, std::string("transfer closed"), label, 1);
  const char kReplacements[] = {'<', '>', '&', '"', '\0', '\xff', ' ', 'x'};
  uint32_t random = 2463534242u;
  for (int p = 1; p <= places && !bytes.empty(); ++p) {
    const size_t at = bytes.size() * static_cast<size_t>(p) / static_cast<size_t>(places + 1);
    const std::string cut = bytes.substr(0, at);
    ExpectSameAsFullReading(cut, std::nullopt, label + " cut at " + std::to_string(at), at);
    ExpectSameAsFullReading(cut, std::string("transfer closed"),
                            label + " cut at " + std::to_string(at), at + 1);
    random ^= random << 13, random ^= random >> 17, random ^= random << 5;
    std::string flipped = bytes;
    const size_t where = random % bytes.size();
    flipped[where] = kReplacements[random % std::size(kReplacements)];
    ExpectSameAsFullReading(flipped, std::nullopt, label + " replaced at " + std::to_string(where),
                            where);
  }
}

TEST(ReadFeedPaths, CorpusAndDamagedCopiesReadAsTheFullReading) {
  int files = 0;
  for (const CorpusFile& file : CorpusFiles()) {
    if (file.path.extension() == ".md" || file.path.extension() == ".tsv") continue;
    ExpectSameAsFullReadingDamaged(file.bytes, file.path.filename().string(), 6);
    if (HasFatalFailure()) return;
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus under " << CorpusDirectory();
}

TEST(ReadFeedPaths, GeneratedFeedsAndDamagedCopiesReadAsTheFullReading) {
  for (GeneratedKind kind : {GeneratedKind::kAtom, GeneratedKind::kRss, GeneratedKind::kJson}) {
    const std::string feed = GenerateFeed(kind, 40000);
    ExpectSameAsFullReadingDamaged(feed, "generated kind " + std::to_string(static_cast<int>(kind)),
                                   60);
    if (HasFatalFailure()) return;
  }
}

// Documents where the entries past the limit still decide the outcome, or where the order of
// the kept entries is not document order.
TEST(ReadFeedPaths, WhatFollowsTheLimitStillCounts) {
  const std::string atom_entry =
      "<entry><title>a</title><updated>2024-01-02T03:04:05Z</updated></entry>";
  const std::string rss_item =
      "<item><title>i</title><pubDate>Tue, 02 Jan 2024 03:04:05 GMT</pubDate></item>";
  const std::string cases[] = {
      // Undated entries before, between and after dated ones.
      "<feed><entry><title>u</title></entry>" + atom_entry + "<entry/>" + atom_entry +
          "<entry/></feed>",
      // A malformed link, an XML error or a broken structure after the limit.
      "<feed>" + atom_entry + atom_entry + "<entry><link href=\"http://[bad\"/></entry></feed>",
      "<feed>" + atom_entry + atom_entry + "<entry><title>&bogus;</title></entry></feed>",
      "<feed>" + atom_entry + atom_entry + "<entry><title>x</entry></feed>",
      "<feed>" + atom_entry + atom_entry + "<entry></feed>",
      "<feed>" + atom_entry + atom_entry,
      // RSS: channel items come before root-level items; a later channel replaces an earlier.
      "<rss>" + rss_item + "<channel>" + rss_item + "<item><title>c</title></item></channel>" +
          rss_item + "</rss>",
      "<rdf:RDF xmlns:rdf=\"r\"><channel>" + rss_item + rss_item + "</channel><channel>" +
          rss_item + "</channel>" + rss_item + "</rdf:RDF>",
      "<rss><channel>" + rss_item + rss_item + "<item><link>x</item></channel></rss>",
      // JSON Feed: a later "items" replaces an earlier one; a type error after the limit.
      R"({"items": [{"title": "a", "date_published": "2024-01-02T03:04:05Z"}], "items": [{"title": "b"}, )"
      R"({"title": "c", "date_published": "2024-01-02T03:04:05Z"}]})",
      R"({"items": [{"title": "a", "date_published": "2024-01-02T03:04:05Z"}, {"title": 5}]})",
      R"({"items": [{"title": "a", "date_published": "2024-01-02T03:04:05Z"}, {"title": 5}])",
      R"({"items": [{"title": "a", "date_published": "2024-01-02T03:04:05Z"}, null, {}]} trailing)",
      R"(  {"items": [{"title": "a", "date_published": "2024-01-02T03:04:05Z"}]]})",
  };
  size_t seed = 0;
  for (const std::string& bytes : cases) {
    for (const std::optional<std::string>& error :
         {std::optional<std::string>(), std::optional<std::string>("cut")}) {
      for (size_t prefix = 0; prefix <= bytes.size(); prefix += 7) {
        ExpectSameAsFullReading(bytes.substr(0, prefix), error,
                                bytes + " to " + std::to_string(prefix), seed++);
      }
      ExpectSameAsFullReading(bytes, error, bytes, seed++);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace repowatch
