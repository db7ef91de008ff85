// Throughput of reference decoding and single-div unwrapping over release-note sized texts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/feed_generator.h"
#include "feed/text/cdata.h"
#include "feed/text/html_document.h"
#include "feed/text/references.h"
#include "testing/whole_forms.h"

namespace repowatch {
namespace {

// About `bytes` of release-note HTML, escaped as it stands inside an Atom html construct.
std::string EscapedNotes(size_t bytes) {
  const std::string item =
      "&lt;li&gt;Fix &amp;quot;parse&amp;quot; error in &lt;code&gt;a &amp;lt; b&lt;/code&gt; "
      "by &lt;a href=&quot;https://example.com/u&quot;&gt;@user&lt;/a&gt; &#8212; &copy; "
      "caf&eacute; &#x1F600;&lt;/li&gt;\n";
  std::string text;
  while (text.size() < bytes) text += item;
  return text;
}

// Release notes of a GitHub-shaped feed, escaped as in an Atom html construct, up to about
// `bytes` (one entry's notes at least).
std::string EscapedReleaseNotes(size_t bytes) {
  std::string text;
  for (int64_t n = 0; n == 0 || text.size() < bytes; ++n) {
    feed_generator_internal::AppendXmlEscaped(&text, feed_generator_internal::ReleaseNotesHtml(n));
  }
  return text;
}

std::string Notes(size_t bytes, bool wrapped) {
  const std::string item =
      "<li>Fix <code>a &lt; b</code> by <a href=\"https://example.com/u\">@user</a> in "
      "<a href=\"https://example.com/pull/1\">#1</a></li>\n";
  std::string text = wrapped ? "<div><ul>\n" : "<h2>Changes</h2><ul>\n";
  while (text.size() < bytes) text += item;
  text += wrapped ? "</ul></div>" : "</ul>";
  return text;
}

void BM_DecodeReferences(benchmark::State& state) {
  const std::string text = EscapedNotes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeReferences(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeReferences)->Arg(4 << 10)->Arg(1 << 20);

void BM_DecodeReferencesReleaseNotes(benchmark::State& state) {
  const std::string text = EscapedReleaseNotes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeReferences(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeReferencesReleaseNotes)->Arg(2 << 10)->Arg(1 << 20);

// Texts that stop decoding or make one long piece: each must stay linear in its length.
void BM_DecodeReferencesUnusual(benchmark::State& state) {
  const size_t bytes = 1 << 20;
  std::string text;
  switch (state.range(0)) {
    case 0:  // only ampersands, no ";"
      text.assign(bytes, '&');
      break;
    case 1:  // one piece of many bare ampersands and names, ended by the only ";"
      while (text.size() < bytes) text += "&amp&x&#";
      text += ";";
      break;
    default:  // a space before every ";" after the first reference
      text = "&lt;";
      while (text.size() < bytes) text += "&lt ;";
      break;
  }
  for (auto _ : state) benchmark::DoNotOptimize(DecodeReferences(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeReferencesUnusual)->DenseRange(0, 2);

// An RSS content:encoded value: the notes of one entry in a CDATA section, as the RSS reader
// hands it over once trimmed.
void BM_UnwrapCdataReleaseNotes(benchmark::State& state) {
  const std::string text =
      "<![CDATA[" + feed_generator_internal::ReleaseNotesHtml(state.range(0)) + "]]>";
  for (auto _ : state) benchmark::DoNotOptimize(UnwrapCdata(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnwrapCdataReleaseNotes)->Arg(7);

// Many short sections with escaped text between them.
void BM_UnwrapCdataManySections(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) {
    text += "<![CDATA[<p>x]] > y</p>]]> &lt;b&gt;Caf&eacute;&lt;/b&gt; ";
  }
  for (auto _ : state) benchmark::DoNotOptimize(UnwrapCdata(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnwrapCdataManySections)->Arg(1 << 20);

// Without a div the text is returned without being parsed.
void BM_UnwrapSingleDivNoDiv(benchmark::State& state) {
  const std::string text = Notes(static_cast<size_t>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(UnwrapSingleDiv(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnwrapSingleDivNoDiv)->Arg(4 << 10)->Arg(256 << 10);

void BM_UnwrapSingleDivWrapped(benchmark::State& state) {
  const std::string text = Notes(static_cast<size_t>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(UnwrapSingleDiv(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnwrapSingleDivWrapped)->Arg(4 << 10)->Arg(256 << 10);

// The worst nesting that is still parsed: every start tag opens a deeper element.
void BM_UnwrapSingleDivDeepest(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < kMaxHtmlStartTags; ++i) text += "<div>";
  for (auto _ : state) benchmark::DoNotOptimize(UnwrapSingleDiv(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnwrapSingleDivDeepest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace repowatch
