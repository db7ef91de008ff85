// Speed and memory of ReadFeed on generated GitHub-shaped release feeds of 1, 10 and 50 MB in
// each kind. (The XML reader alone: xml_bench; dates: date_bench; references: text_bench.)
//
// Counters: bytes_per_second (throughput), peak_rss (the process's peak resident size from
// getrusage ru_maxrss: run one size alone with --benchmark_filter for a figure of that size
// only), read_heap (the most heap in use above what was in use when the read started, counted
// by the testing allocator) and doc (the document's size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "bench/feed_generator.h"
#include "feed/detect/read_feed.h"
#include "testing/counting_allocator.h"
#include "testing/detect_whole.h"

namespace repowatch {
namespace {

constexpr int64_t kMegabyte = 1000 * 1000;

// One generated document per kind and size, made on first use and kept for the program's run.
const LoadedDocument& Document(GeneratedKind kind, int64_t megabytes) {
  static std::map<std::pair<int, int64_t>, LoadedDocument> documents;
  auto key = std::make_pair(static_cast<int>(kind), megabytes);
  auto found = documents.find(key);
  if (found == documents.end()) {
    found =
        documents
            .emplace(key, LoadedDocument{GenerateFeed(kind, megabytes * kMegabyte), std::nullopt})
            .first;
  }
  return found->second;
}

int64_t PeakRssBytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
}

// A byte count shown with binary prefixes (k = 1024).
benchmark::Counter Bytes(int64_t bytes) {
  return benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults,
                            benchmark::Counter::kIs1024);
}

void SetCounters(benchmark::State& state, const LoadedDocument& document, int64_t heap_base) {
  const int64_t size = static_cast<int64_t>(document.bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["doc"] = Bytes(size);
  state.counters["read_heap"] = Bytes(HeapPeak() - heap_base);
  state.counters["peak_rss"] = Bytes(PeakRssBytes());
}

void BM_ReadFeed(benchmark::State& state, GeneratedKind kind) {
  const LoadedDocument& document = Document(kind, state.range(0));
  const int64_t heap_base = ResetHeapPeak();
  for (auto _ : state) {
    Result<std::vector<FeedEntry>> entries = ReadFeed(document);
    if (!entries) {
      state.SkipWithError(entries.error().message.c_str());
      break;
    }
    if (entries->empty()) state.SkipWithError("no entries read");
    benchmark::DoNotOptimize(entries);
  }
  SetCounters(state, document, heap_base);
}
BENCHMARK_CAPTURE(BM_ReadFeed, Atom, GeneratedKind::kAtom)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFeed, Rss, GeneratedKind::kRss)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFeed, Json, GeneratedKind::kJson)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace repowatch
