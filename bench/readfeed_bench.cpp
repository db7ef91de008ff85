// Speed and memory of ReadFeed on generated GitHub-shaped release feeds of 1, 10 and 50 MB in
// each kind. (The XML reader alone: xml_bench; dates: date_bench; references: text_bench.)
//
// Counters: bytes_per_second (throughput), peak_rss (the process's peak resident size from
// getrusage ru_maxrss: run one size alone with --benchmark_filter for a figure of that size
// only), read_heap (the most heap in use above what was in use when the read started, counted
// by the operator new below) and doc (the document's size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "bench/feed_generator.h"
#include "feed/detect/detect.h"

namespace {

// Heap accounting: bytes in use now and the highest count since the last reset. The size of
// each block is kept in a header in front of it.
std::atomic<int64_t> heap_in_use{0};
std::atomic<int64_t> heap_peak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const int64_t now = heap_in_use.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
  int64_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  heap_in_use.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Release(pointer); }

namespace repowatch {
namespace {

constexpr int64_t kMegabyte = 1000 * 1000;

// One generated document per kind and size, made on first use and kept for the program's run.
const LoadedDocument& Document(GeneratedKind kind, int64_t megabytes) {
  static std::map<std::pair<int, int64_t>, LoadedDocument> documents;
  auto key = std::make_pair(static_cast<int>(kind), megabytes);
  auto found = documents.find(key);
  if (found == documents.end()) {
    found = documents.emplace(key, LoadedDocument{GenerateFeed(kind, megabytes * kMegabyte),
                                                  std::nullopt}).first;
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
  return benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void SetCounters(benchmark::State& state, const LoadedDocument& document, int64_t heap_base) {
  const int64_t size = static_cast<int64_t>(document.bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["doc"] = Bytes(size);
  state.counters["read_heap"] = Bytes(heap_peak.load() - heap_base);
  state.counters["peak_rss"] = Bytes(PeakRssBytes());
}

void BM_ReadFeed(benchmark::State& state, GeneratedKind kind) {
  const LoadedDocument& document = Document(kind, state.range(0));
  const int64_t heap_base = heap_in_use.load();
  heap_peak.store(heap_base);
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
    ->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFeed, Rss, GeneratedKind::kRss)
    ->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadFeed, Json, GeneratedKind::kJson)
    ->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace repowatch
