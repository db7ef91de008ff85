// Throughput of the XML pull reader over a large generated feed-like document.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "bench/feed_generator.h"
#include "feed/xml/xml_pull_reader.h"

namespace repowatch {
namespace {

// An Atom-like document of about `target` bytes: entries with links, dates, escaped HTML
// content, non-ASCII text and a namespaced extension element.
std::string MakeFeed(size_t target) {
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
      "xml:lang=\"en-US\">\n"
      "  <id>tag:example.org,2008:/owner/repo/releases</id>\n"
      "  <link type=\"text/html\" rel=\"alternate\" "
      "href=\"https://example.org/owner/repo/releases\"/>\n"
      "  <title>Release notes from repo</title>\n";
  for (int i = 0; feed.size() < target; ++i) {
    const std::string n = std::to_string(i);
    feed += "  <entry>\n    <id>tag:example.org,2008:Repository/1/v1." + n + "</id>\n";
    feed += "    <updated>2024-05-0" + std::to_string(i % 9 + 1) + "T10:20:30Z</updated>\n";
    feed +=
        "    <link rel=\"alternate\" type=\"text/html\" href=\"https://example.org/owner/repo/"
        "releases/tag/v1." +
        n + "\"/>\n";
    feed += "    <title>v1." + n + " \xE2\x80\x94 caf\xC3\xA9 release</title>\n";
    feed += "    <content type=\"html\">&lt;h2&gt;What&#39;s changed&lt;/h2&gt;\n&lt;ul&gt;\n";
    for (int j = 0; j < 8; ++j) {
      feed += "&lt;li&gt;Fix the parser for input of kind " + std::to_string(j) +
              " &amp;amp; add tests by &lt;a href=&quot;https://example.org/u&quot;&gt;@user"
              "&lt;/a&gt; in &lt;a href=&quot;https://example.org/pull/" +
              n + "&quot;&gt;#" + n + "&lt;/a&gt;&lt;/li&gt;\n";
    }
    feed +=
        "&lt;/ul&gt;\n&lt;p&gt;Plain paragraph text that runs on for a while without any "
        "markup at all, as release notes often do, describing the changes in some detail."
        "&lt;/p&gt;</content>\n";
    feed += "    <author>\n      <name>someone</name>\n    </author>\n";
    feed += "    <media:thumbnail height=\"30\" width=\"30\" url=\"https://example.org/a.png\"/>\n";
    feed += "  </entry>\n";
  }
  feed += "</feed>\n";
  return feed;
}

const std::string& Feed() {
  static const std::string feed = MakeFeed(16 << 20);
  return feed;
}

// Every event read one by one.
void BM_ReadEveryEvent(benchmark::State& state) {
  const std::string& feed = Feed();
  for (auto _ : state) {
    XmlPullReader reader(feed);
    int64_t events = 0;
    for (;;) {
      auto event = reader.NextToken();
      if (!event || *event == XmlEvent::kEndDocument) break;
      ++events;
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(feed.size()));
}
BENCHMARK(BM_ReadEveryEvent)->Unit(benchmark::kMillisecond);

// The way the feed readers walk a document: tags one by one, texts read whole.
void BM_ReadTextsWhole(benchmark::State& state) {
  const std::string& feed = Feed();
  for (auto _ : state) {
    XmlPullReader reader(feed);
    int64_t bytes = 0;
    for (;;) {
      auto event = reader.Next();
      if (!event || *event == XmlEvent::kEndDocument) break;
      if (*event == XmlEvent::kStartTag && reader.depth() == 3) {
        auto inner = reader.ReadElementWhole();
        if (!inner) break;
        bytes += static_cast<int64_t>(inner->size());
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(feed.size()));
}
BENCHMARK(BM_ReadTextsWhole)->Unit(benchmark::kMillisecond);

// GitHub-shaped release feeds: Atom with escaped HTML notes, RSS with notes in CDATA.
const std::string& GithubFeed(GeneratedKind kind) {
  static const std::string atom = GenerateFeed(GeneratedKind::kAtom, 16 << 20);
  static const std::string rss = GenerateFeed(GeneratedKind::kRss, 16 << 20);
  return kind == GeneratedKind::kAtom ? atom : rss;
}

bool IsEntry(std::string_view local) { return local == "entry" || local == "item"; }

// Every entry passed over with skip element, the way a reader passes over what it ignores.
void BM_SkipEntries(benchmark::State& state, GeneratedKind kind) {
  const std::string& feed = GithubFeed(kind);
  for (auto _ : state) {
    XmlPullReader reader(feed);
    int64_t skipped = 0;
    for (;;) {
      auto event = reader.Next();
      if (!event || *event == XmlEvent::kEndDocument) break;
      if (*event == XmlEvent::kStartTag && IsEntry(reader.local())) {
        if (!reader.SkipElement()) break;
        ++skipped;
      }
    }
    benchmark::DoNotOptimize(skipped);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(feed.size()));
}
BENCHMARK_CAPTURE(BM_SkipEntries, Atom, GeneratedKind::kAtom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SkipEntries, RSS, GeneratedKind::kRss)->Unit(benchmark::kMillisecond);

// Every child of an entry read whole (the notes among them), the author skipped: the
// reader's share of what the Atom and RSS readers do per entry.
void BM_ReadEntryContent(benchmark::State& state, GeneratedKind kind) {
  const std::string& feed = GithubFeed(kind);
  for (auto _ : state) {
    XmlPullReader reader(feed);
    int64_t bytes = 0;
    int entry_depth = -1;
    for (;;) {
      auto event = reader.Next();
      if (!event || *event == XmlEvent::kEndDocument) break;
      if (*event == XmlEvent::kEndTag && reader.depth() < entry_depth) entry_depth = -1;
      if (*event != XmlEvent::kStartTag) continue;
      if (entry_depth < 0) {
        if (IsEntry(reader.local())) entry_depth = reader.depth();
        continue;
      }
      if (reader.local() == "author") {
        if (!reader.SkipElement()) break;
        continue;
      }
      auto inner = reader.ReadElementWhole();
      if (!inner) break;
      bytes += static_cast<int64_t>(inner->size());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(feed.size()));
}
BENCHMARK_CAPTURE(BM_ReadEntryContent, Atom, GeneratedKind::kAtom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEntryContent, RSS, GeneratedKind::kRss)->Unit(benchmark::kMillisecond);

// Skipping every entry of a document handed out in chunks of state.range(0) bytes, as a
// body arrives from the network: what reading a stream costs over reading a string.
void BM_SkipEntriesInChunks(benchmark::State& state, GeneratedKind kind) {
  const std::string& feed = GithubFeed(kind);
  for (auto _ : state) {
    MemoryDocumentStream stream(feed, std::nullopt, static_cast<size_t>(state.range(0)));
    XmlPullReader reader(stream);
    int64_t skipped = 0;
    for (;;) {
      auto event = reader.Next();
      if (!event || *event == XmlEvent::kEndDocument) break;
      if (*event == XmlEvent::kStartTag && IsEntry(reader.local())) {
        if (!reader.SkipElement()) break;
        ++skipped;
      }
    }
    benchmark::DoNotOptimize(skipped);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(feed.size()));
}
BENCHMARK_CAPTURE(BM_SkipEntriesInChunks, Atom, GeneratedKind::kAtom)
    ->Arg(1 << 12)
    ->Arg(1 << 14)
    ->Arg(1 << 16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SkipEntriesInChunks, RSS, GeneratedKind::kRss)
    ->Arg(1 << 12)
    ->Arg(1 << 14)
    ->Arg(1 << 16)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace repowatch
