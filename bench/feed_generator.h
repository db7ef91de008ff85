// Generated feed documents shaped like a GitHub release feed, in each of the three kinds,
// for benchmarks and end-to-end timing. Header only: every bench/*_bench.cpp is a program of
// its own, and bench/make_feed.cpp writes the same documents to files.
#ifndef REPOWATCH_BENCH_FEED_GENERATOR_H_
#define REPOWATCH_BENCH_FEED_GENERATOR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace repowatch {

// Builds a feed document in memory by appending numbered entries until a target size is reached.
// GenerateFeed writes the head for the chosen kind, calls that kind's append function with 0, 1, 2
// and so on, and then closes the document. The append functions share DateParts for the date and
// ReleaseNotesHtml for the body, and differ in how they embed that HTML. The result depends only
// on the kind and the target size, so repeated calls give the same bytes.
enum class GeneratedKind { kAtom, kRss, kJson };

namespace feed_generator_internal {

// The release notes of one entry as HTML: a heading, a list of changes with commit links,
// a code sample and some non-ASCII text, about 2.5 KB; `number` varies the text.
inline std::string ReleaseNotesHtml(int64_t number) {
  const std::string n = std::to_string(number);
  std::string html = "<h2>What's Changed</h2>\n<ul>\n";
  for (int i = 0; i < 8; ++i) {
    // Eight ids per entry without overlap: entry 0 uses 0 to 7, entry 1 uses 8 to 15.
    const std::string id = std::to_string(number * 8 + i);
    // The fixed hash text has 39 digits and `i` adds the last one, giving the 40 of a full commit
    // hash. This holds while the loop stays below ten rounds.
    html +=
        "<li><a class=\"commit-link\" href=\"https://github.com/owner/repo/commit/"
        "e26e7500be76d9f68470d9a3a9ede73f934b3e5" +
        std::to_string(i) +
        "\"><tt>e26e750</tt></a> Fix the \"retry\" loop when the server closes the "
        "connection early &amp; resume the download by <a class=\"user-mention\" "
        "href=\"https://github.com/someone\">@someone</a> in <a href=\"https://github.com/"
        "owner/repo/pull/" +
        id + "\">#" + id + "</a></li>\n";
  }
  html +=
      "</ul>\n<p>Plain release notes text that runs on for a while without any markup, as "
      "most of a long changelog does. Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xE2\x80\x94 "
      "version 1." +
      n + ".</p>\n<pre><code>go install github.com/owner/repo@v1." + n +
      "\n</code></pre>\n<p><strong>Full Changelog</strong>: <a href=\"https://github.com/"
      "owner/repo/compare/v1." +
      n + "...v1." + std::to_string(number + 1) + "\">v1." + n + "...v1." +
      std::to_string(number + 1) + "</a></p>";
  return html;
}

// `text` with the five XML special characters escaped, as element content.
inline void AppendXmlEscaped(std::string* out, std::string_view text) {
  // One pass over the input, so the ampersands written here are not escaped again. An entity
  // already in the HTML does get its ampersand escaped, and a reader that undoes one level gets
  // the HTML back.
  for (char c : text) {
    switch (c) {
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '&': *out += "&amp;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&#39;"; break;
      default: *out += c;
    }
  }
}

// `text` as the inside of a JSON string, with markup escaped the way feed generators do.
inline void AppendJsonEscaped(std::string* out, std::string_view text) {
  // The line feed is the only control character handled, which is enough for the text of
  // ReleaseNotesHtml. A tab would go through raw, which JSON forbids inside a string. Non-ASCII
  // bytes pass unchanged, so UTF-8 stays intact.
  for (char c : text) {
    switch (c) {
      case '<': *out += "\\u003c"; break;
      case '>': *out += "\\u003e"; break;
      case '&': *out += "\\u0026"; break;
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      default: *out += c;
    }
  }
}

// A date for entry `number`, going back one hour per entry from 2024-05-01 12:30 (+02:00).
inline void DateParts(int64_t number, int* day, int* hour) {
  // The remainder keeps the day in 1 to 28 and the hour in 0 to 23 for any `number` from zero up.
  // Entry 0 gets day 28, hour 23; entry 25 gets day 27, hour 22; entry 671 gets day 1, hour 0;
  // entry 672 starts again at day 28, so dates repeat in large feeds.
  const int64_t hours_back = number % (24 * 28);
  *day = 28 - static_cast<int>(hours_back / 24);
  *hour = 23 - static_cast<int>(hours_back % 24);
}

// Holds for 0 to 99 only: 7 gives "07", while 100 would give a character that is no digit.
inline std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// The literals here bypass AppendXmlEscaped, so the ampersand in the thumbnail address is written
// already escaped.
inline void AppendAtomEntry(std::string* out, int64_t number) {
  int day = 0, hour = 0;
  DateParts(number, &day, &hour);
  const std::string n = std::to_string(number);
  const std::string date = "2024-04-" + TwoDigits(day) + "T" + TwoDigits(hour) + ":30:00+02:00";
  *out += "  <entry>\n    <id>tag:github.com,2008:Repository/123456789/v1." + n + "</id>\n";
  *out += "    <updated>" + date + "</updated>\n";
  *out +=
      "    <link rel=\"alternate\" type=\"text/html\" href=\"https://github.com/owner/repo/"
      "releases/tag/v1." +
      n + "\"/>\n";
  *out += "    <title>v1." + n + "</title>\n    <content type=\"html\">";
  // Content of type html carries its markup as escaped text; unescaped tags would be read as child
  // elements of the entry.
  AppendXmlEscaped(out, ReleaseNotesHtml(number));
  *out += "</content>\n    <author>\n      <name>someone</name>\n    </author>\n";
  *out +=
      "    <media:thumbnail height=\"30\" width=\"30\" url=\"https://avatars.githubusercontent"
      ".com/u/1?s=60&amp;v=4\"/>\n  </entry>\n";
}

// The body goes into a CDATA section unescaped, which works as long as ReleaseNotesHtml never
// produces the sequence that ends such a section.
inline void AppendRssItem(std::string* out, int64_t number) {
  // Indexed by day modulo 7, so the order must start with Sunday: day 28 gives 0, a Sunday, and
  // day 1 gives 1, a Monday.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int day = 0, hour = 0;
  DateParts(number, &day, &hour);
  const std::string n = std::to_string(number);
  // 2024-04-01 was a Monday.
  const std::string date = std::string(kDays[day % 7]) + ", " + TwoDigits(day) + " Apr 2024 " +
                           TwoDigits(hour) + ":30:00 +0200";
  *out += "    <item>\n      <title>v1." + n + "</title>\n";
  *out += "      <link>https://github.com/owner/repo/releases/tag/v1." + n + "</link>\n";
  *out += "      <guid isPermaLink=\"false\">tag:github.com,2008:Repository/123456789/v1." + n +
          "</guid>\n";
  *out += "      <pubDate>" + date + "</pubDate>\n      <dc:creator>someone</dc:creator>\n";
  *out += "      <description>Release v1." + n + " of owner/repo</description>\n";
  *out += "      <content:encoded><![CDATA[" + ReleaseNotesHtml(number) +
          "]]></content:encoded>\n    </item>\n";
}

// Ends at the closing brace with no comma or line end, since only the caller knows whether another
// item follows.
inline void AppendJsonItem(std::string* out, int64_t number) {
  int day = 0, hour = 0;
  DateParts(number, &day, &hour);
  const std::string n = std::to_string(number);
  *out += "    {\"id\": \"tag:github.com,2008:Repository/123456789/v1." + n + "\",\n";
  *out += "     \"url\": \"https://github.com/owner/repo/releases/tag/v1." + n + "\",\n";
  *out += "     \"title\": \"v1." + n + "\",\n     \"content_html\": \"";
  AppendJsonEscaped(out, ReleaseNotesHtml(number));
  *out += "\",\n     \"date_published\": \"2024-04-" + TwoDigits(day) + "T" + TwoDigits(hour) +
          ":30:00+02:00\",\n";
  *out +=
      "     \"authors\": [{\"name\": \"someone\", \"avatar\": "
      "\"https://avatars.githubusercontent.com/u/1?s=60&v=4\"}],\n";
  *out += "     \"tags\": [\"release\"]}";
}

}  // namespace feed_generator_internal

// A complete document of the given kind with as many entries as it takes to reach at least
// `target_bytes` bytes (one entry at least).
inline std::string GenerateFeed(GeneratedKind kind, int64_t target_bytes) {
  using namespace feed_generator_internal;
  std::string out;
  // The extra 8192 bytes leave room for an entry that runs past the target and for the closing
  // text. A target well below zero would turn into a huge size here and make reserve throw.
  out.reserve(static_cast<size_t>(target_bytes) + 8192);
  // Captures `out` by reference, so each call sees the current size. The closing text comes after
  // the last check and only adds to the size.
  const auto big_enough = [&] { return static_cast<int64_t>(out.size()) >= target_bytes; };
  switch (kind) {
    case GeneratedKind::kAtom:
      // The media prefix has to be declared on the root because AppendAtomEntry uses it for the
      // thumbnail.
      out +=
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\""
          " xmlns:media=\"http://search.yahoo.com/mrss/\" xml:lang=\"en-US\">\n";
      out += "  <id>tag:github.com,2008:https://github.com/owner/repo/releases</id>\n";
      out +=
          "  <link type=\"text/html\" rel=\"alternate\" href=\"https://github.com/owner/repo/"
          "releases\"/>\n  <link type=\"application/atom+xml\" rel=\"self\" href=\"https://"
          "github.com/owner/repo/releases.atom\"/>\n";
      out +=
          "  <title>Release notes from repo</title>\n  <updated>2024-05-01T12:30:00+02:00"
          "</updated>\n";
      // The test for n == 0 comes first, so a target of 0, or one the head already meets, still
      // yields one entry.
      for (int64_t n = 0; n == 0 || !big_enough(); ++n) AppendAtomEntry(&out, n);
      out += "</feed>\n";
      break;
    case GeneratedKind::kRss:
      // AppendRssItem uses the dc and content prefixes, which must be bound here for a
      // namespace-aware parser to accept the items.
      out +=
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
          "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">\n  <channel>\n";
      out +=
          "    <title>Release notes from repo</title>\n    <link>https://github.com/owner/"
          "repo/releases</link>\n    <description>Releases of owner/repo</description>\n";
      for (int64_t n = 0; n == 0 || !big_enough(); ++n) AppendRssItem(&out, n);
      out += "  </channel>\n</rss>\n";
      break;
    case GeneratedKind::kJson:
      out +=
          "{\"version\": \"https://jsonfeed.org/version/1.1\",\n \"title\": \"Release notes "
          "from repo\",\n \"home_page_url\": \"https://github.com/owner/repo/releases\",\n"
          " \"feed_url\": \"https://github.com/owner/repo/releases.json\",\n \"items\": [\n";
      for (int64_t n = 0; n == 0 || !big_enough(); ++n) {
        // The comma goes before each item but the first, because JSON allows none after the last.
        if (n > 0) out += ",\n";
        AppendJsonItem(&out, n);
      }
      out += "\n ]}\n";
      break;
  }
  return out;
}

}  // namespace repowatch

#endif  // REPOWATCH_BENCH_FEED_GENERATOR_H_
