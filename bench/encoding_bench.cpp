// Decoding throughput of a single-byte and a double-byte decoder over 1 MiB of feed-like text.
#include <benchmark/benchmark.h>

#include <string>

#include "feed/xml/encoding/encoding.h"
#include "testing/whole_forms.h"

namespace repowatch {
namespace {

constexpr size_t kInputSize = 1 << 20;

// Markup with a non-ASCII letter every few bytes, as in a Western European feed.
std::string Windows1252Text() {
  std::string text;
  while (text.size() < kInputSize) text += "<title>Caf\xE9 na\xEFve \x80 10</title>\n";
  return text;
}

// Markup around runs of hiragana and kanji pairs, as in a Japanese feed.
std::string ShiftJisText() {
  std::string text;
  while (text.size() < kInputSize) {
    text += "<title>\x82\xA0\x82\xA2\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7</title>\n";
  }
  return text;
}

void Decode(benchmark::State& state, const char* label, const std::string& input) {
  const Encoding* encoding = *FindEncoding(label);
  for (auto _ : state) {
    std::string output = DecodeToUtf8(encoding, input);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
}

void BM_DecodeWindows1252(benchmark::State& state) {
  static const std::string input = Windows1252Text();
  Decode(state, "windows-1252", input);
}
BENCHMARK(BM_DecodeWindows1252);

void BM_DecodeShiftJis(benchmark::State& state) {
  static const std::string input = ShiftJisText();
  Decode(state, "shift_jis", input);
}
BENCHMARK(BM_DecodeShiftJis);

}  // namespace
}  // namespace repowatch
