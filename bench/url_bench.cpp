// Parsing, writing out and resolving long URLs: each should grow linearly with the input.
#include <benchmark/benchmark.h>

#include <string>

#include "feed/url/url.h"

namespace repowatch {
namespace {

// Each turn adds 22 bytes holding an escape, a raw space and both kinds of dot segment; once `.`
// and `x/..` are removed, `/seg%20ment/a b` is left of it.
std::string LongUrl(int64_t segments) {
  std::string text = "https://user:pw@example.com:8443";
  for (int64_t i = 0; i < segments; ++i) text += "/seg%20ment/./x/../a b";
  text += "?q=1#frag%7E";
  return text;
}

void BM_ParseUrl(benchmark::State& state) {
  const std::string text = LongUrl(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ParseUrl(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseUrl)->Range(8, 1 << 16);

void BM_ResolveAndWrite(benchmark::State& state) {
  const std::string text = LongUrl(state.range(0));
  // Parsed before the timed loop, so only resolving and writing out are measured.
  const Url base = ParseUrl("http://h/dir/sub").value();
  for (auto _ : state) {
    auto url = ResolveAgainstBase(&base, text);
    benchmark::DoNotOptimize(url->String());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ResolveAndWrite)->Range(8, 1 << 16);

// All the names come before all the `../`, so the path grows to its full depth before it shrinks:
// for 2 the reference is `a/a/../../`, which resolves back to the root.
void BM_ResolveDotSegments(benchmark::State& state) {
  std::string ref;
  for (int64_t i = 0; i < state.range(0); ++i) ref += "a/";
  for (int64_t i = 0; i < state.range(0); ++i) ref += "../";
  const Url base = ParseUrl("http://h/").value();
  for (auto _ : state) benchmark::DoNotOptimize(ResolveAgainstBase(&base, ref));
  // The fit to oN needs this count; the reference is 5 bytes per unit, so linear in the count is
  // linear in the length.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResolveDotSegments)->Range(8, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
}  // namespace repowatch
