// Speed of reading feed dates: common forms and a text that no form reads.
#include <benchmark/benchmark.h>

#include "feed/date/date.h"

namespace repowatch {
namespace {

void ParseDate(benchmark::State& state, const char* text) {
  for (auto _ : state) {
    Result<Instant> parsed = ParseFeedDate(text);
    benchmark::DoNotOptimize(parsed);
  }
}

BENCHMARK_CAPTURE(ParseDate, Rfc3339Utc, "2024-01-15T08:30:00Z");
BENCHMARK_CAPTURE(ParseDate, Rfc3339OffsetFraction, "2024-01-15T16:30:00.123456+08:00");
BENCHMARK_CAPTURE(ParseDate, Rfc1123Gmt, "Mon, 15 Jan 2024 08:30:00 GMT");
BENCHMARK_CAPTURE(ParseDate, Rfc1123Numeric, "Mon, 15 Jan 2024 08:30:00 +0800");
BENCHMARK_CAPTURE(ParseDate, NamedZonePass, "Fri, 5 Jan 2024 08:30:00 EST");
BENCHMARK_CAPTURE(ParseDate, NoForm, "sometime last week, probably");
BENCHMARK_CAPTURE(ParseDate, NoFormDigits, "2024-01-15T08:30:00 and more");

}  // namespace
}  // namespace repowatch
