// The streaming JSON Feed reader compared with the whole-document decoder.
#include "testing/json_read_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "feed/detection.h"
#include "feed/document.h"
#include "feed/json/json_feed.h"
#include "testing/json_feed_whole.h"
#include "testing/json_scan.h"

namespace repowatch {

namespace {

// Renders a result for the failure message; content appears only as its length, so unequal results
// can print alike.
std::string Describe(const Result<std::vector<FeedEntry>>& result) {
  if (!result) return "failure: " + result.error().message;
  std::string text = std::to_string(result->size()) + " entries:";
  for (const FeedEntry& entry : *result) {
    text += " [" + entry.title + "|" + entry.link + "|" + std::to_string(entry.content.size()) +
            (entry.published ? "|" + std::to_string(entry.published->seconds) : "|undated") + "]";
  }
  return text;
}

// Two failures count as equal only when their messages match too.
bool Same(const Result<std::vector<FeedEntry>>& a, const Result<std::vector<FeedEntry>>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a ? *a == *b : a.error().message == b.error().message;
}

constexpr size_t kLimits[] = {0, 1, 2, 3, 10, kAllEntries};
constexpr size_t kChunkSizes[] = {1, 2, 3, 7, size_t{64} << 10};

}  // namespace

Result<std::vector<FeedEntry>> ExpectedJsonFeed(std::string_view bytes, size_t dated_limit) {
  size_t start = 0;
  while (start < bytes.size() && IsSkippedLeadingByte(static_cast<unsigned char>(bytes[start]))) {
    ++start;
  }
  // The start index serves this check only; the decoder below gets the bytes from the beginning,
  // leading ones included.
  if (start == bytes.size() || bytes[start] != '{' || !StartsWithJsonValue(bytes.substr(start))) {
    return Fail(kFeedKindNotDetected);
  }
  Result<std::vector<FeedEntry>> entries =
      ReadJsonFeedWhole(LoadedDocument{std::string(bytes), std::nullopt});
  // The limit is applied after everything is decoded, so a syntax error behind the last kept entry
  // still makes the expected result a failure.
  if (entries) KeepFirstDated(&*entries, dated_limit);
  return entries;
}

bool ExpectReadPathsAgree(std::string_view bytes, std::string_view label) {
  for (size_t limit : kLimits) {
    // Depends on neither the chunk size nor the broken flag, so one expected result serves the 7
    // readings of each limit: 5 chunk sizes unbroken, plus sizes 1 and 64K broken off.
    const Result<std::vector<FeedEntry>> expected = ExpectedJsonFeed(bytes, limit);
    for (size_t chunk : kChunkSizes) {
      for (bool broken : {false, true}) {
        if (broken && chunk != 1 && chunk != kChunkSizes[4]) continue;
        // The failure text given to the stream must not change the outcome, since the expected
        // result was computed without one.
        MemoryDocumentStream stream(
            bytes, broken ? std::optional<std::string>("unexpected EOF") : std::nullopt, chunk);
        const Result<std::vector<FeedEntry>> read = ReadJsonFeed(stream, limit);
        if (!Same(read, expected)) {
          ADD_FAILURE() << label << ": limit "
                        << (limit == kAllEntries ? "all" : std::to_string(limit)) << ", chunks of "
                        << chunk << (broken ? ", broken off" : "")
                        << "\n  document: " << bytes.substr(0, 600)
                        << "\n  streaming: " << Describe(read)
                        << "\n  expected:  " << Describe(expected);
          // Stops at the first mismatch, so one call adds at most one failure.
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace repowatch
