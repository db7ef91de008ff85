// Speed of the JSON Feed reader on a large feed shaped like a GitHub release feed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/feed_generator.h"
#include "feed/json/json_feed.h"
#include "testing/json_feed_whole.h"
#include "testing/json_scan.h"

namespace repowatch {
namespace {

// About `target_size` bytes of JSON Feed: items with long HTML content in which markup,
// quotes and line ends are escaped the way feed generators write them.
std::string MakeFeed(size_t target_size) {
  std::string paragraph;
  for (int i = 0; i < 40; ++i) {
    paragraph += "\\u003cli\\u003eFix the \\\"retry\\\" loop in the fetcher when the server ";
    paragraph += "closes the connection early (#1234) by someone\\u003c/li\\u003e\\n";
    paragraph += "Plain release notes text that runs on for a while without any escapes at all, ";
    paragraph += "as most of a long changelog does. Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87.\\n";
  }
  std::string feed =
      "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"Release notes from repo\","
      "\"home_page_url\":\"https://github.com/owner/repo/releases\",\"items\":[\n";
  for (int n = 0; feed.size() < target_size; ++n) {
    std::string number = std::to_string(n);
    if (n > 0) feed += ",\n";
    feed += "  {\"id\":\"tag:github.com,2008:Repository/1/v1." + number + "\",";
    feed += "\"url\":\"https://github.com/owner/repo/releases/tag/v1." + number + "\",";
    feed += "\"title\":\"v1." + number + "\",";
    feed += "\"content_html\":\"" + paragraph + "\",";
    feed += "\"date_published\":\"2024-05-01T12:30:00+02:00\",";
    feed += "\"author\":{\"name\":\"someone\",\"avatar\":\"https://avatars.example/u/1?s=60\"},";
    feed += "\"tags\":[\"release\",\"stable\"],";
    feed += "\"attachments\":[{\"url\":\"https://example.org/a.tar.gz\",\"mime_type\":";
    feed += "\"application/gzip\",\"size_in_bytes\":1048576}]}";
  }
  feed += "\n]}\n";
  return feed;
}

const LoadedDocument& Feed() {
  static const LoadedDocument document{MakeFeed(50 * 1000 * 1000), std::nullopt};
  return document;
}

// The GitHub-shaped release feed of readfeed_bench, whose release notes hold an escape about
// every 15 bytes: the well-formedness scan and the decoding measured apart.
const LoadedDocument& ReleaseFeed() {
  static const LoadedDocument document{GenerateFeed(GeneratedKind::kJson, 50 * 1000 * 1000),
                                       std::nullopt};
  return document;
}

const LoadedDocument& Document(int which) { return which == 0 ? Feed() : ReleaseFeed(); }

// The streaming reader over the document in 64 KiB chunks: range(0) picks the document,
// range(1) the dated limit (0 for every entry, as kAllEntries).
void BM_ReadJsonFeed(benchmark::State& state) {
  const LoadedDocument& document = Document(static_cast<int>(state.range(0)));
  const size_t limit = state.range(1) == 0 ? kAllEntries : static_cast<size_t>(state.range(1));
  for (auto _ : state) {
    MemoryDocumentStream stream(document);
    Result<std::vector<FeedEntry>> entries = ReadJsonFeed(stream, limit);
    if (!entries) state.SkipWithError(entries.error().message.c_str());
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(document.bytes.size()));
}
BENCHMARK(BM_ReadJsonFeed)
    ->ArgNames({"release_feed", "dated_limit"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The earlier reading, for comparison: the kind check over the whole first value, then the
// whole-document decoder.
void BM_DetectAndReadWhole(benchmark::State& state) {
  const LoadedDocument& document = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!StartsWithJsonValue(document.bytes)) state.SkipWithError("feed not well-formed");
    Result<std::vector<FeedEntry>> entries = ReadJsonFeedWhole(document);
    if (!entries) state.SkipWithError(entries.error().message.c_str());
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(document.bytes.size()));
}
BENCHMARK(BM_DetectAndReadWhole)
    ->ArgName("release_feed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_StartsWithJsonValue(benchmark::State& state) {
  const LoadedDocument& document = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bool well_formed = StartsWithJsonValue(document.bytes);
    if (!well_formed) state.SkipWithError("feed not well-formed");
    benchmark::DoNotOptimize(well_formed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(document.bytes.size()));
}
BENCHMARK(BM_StartsWithJsonValue)
    ->ArgName("release_feed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace repowatch
