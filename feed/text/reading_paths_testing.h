// Test support for the Atom and RSS readers: the ways of reading one document that must
// give the same result. A reading given a dated-entry limit gives the whole reading cut by
// KeepThroughDated, and fails where it fails with the same text; a document handed out in
// small chunks reads as it does in one.
#ifndef REPOWATCH_FEED_TEXT_READING_PATHS_TESTING_H_
#define REPOWATCH_FEED_TEXT_READING_PATHS_TESTING_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

using ReadEntriesFunction = Result<std::vector<FeedEntry>> (*)(DocumentStream&, size_t);

// A reading's result written out whole, for comparison and for readable failures.
inline std::string Outcome(const Result<std::vector<FeedEntry>>& result) {
  if (!result) return "error: " + result.error().message + "\n";
  std::string out;
  for (const FeedEntry& entry : *result) {
    out += "title=" + entry.title + "\ncontent=" + entry.content + "\nlink=" + entry.link +
           "\npublished=" +
           (entry.published ? std::to_string(entry.published->seconds) + "." +
                                  std::to_string(entry.published->nanos)
                            : std::string("none")) +
           "\n";
  }
  return out;
}

inline std::string ReadOutcome(ReadEntriesFunction read, std::string_view document,
                               const std::optional<std::string>& stream_error,
                               size_t dated_limit,
                               size_t chunk_size = MemoryDocumentStream::kDefaultChunkSize) {
  MemoryDocumentStream stream(document, stream_error, chunk_size);
  return Outcome(read(stream, dated_limit));
}

// Checks every path against the whole reading of `document` (limits 0, 1, 2, 3 and 10;
// chunks of 1 and 3 bytes, also with a limit). Adds one failure naming `label` and the
// first path that disagrees, and returns false then.
inline bool ReadingPathsAgree(ReadEntriesFunction read, std::string_view document,
                              const std::optional<std::string>& stream_error,
                              const std::string& label) {
  MemoryDocumentStream whole_stream(document, stream_error);
  const Result<std::vector<FeedEntry>> whole = read(whole_stream, kAllEntries);
  for (size_t limit : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{10}}) {
    Result<std::vector<FeedEntry>> cut = whole;
    if (cut) KeepThroughDated(&*cut, limit);
    const std::string want = Outcome(cut);
    const std::string got = ReadOutcome(read, document, stream_error, limit);
    if (got != want) {
      ADD_FAILURE() << label << ": limit " << limit << "\n got:\n" << got << " want:\n" << want;
      return false;
    }
    if (limit == 1) {
      const std::string chunked = ReadOutcome(read, document, stream_error, limit, 3);
      if (chunked != want) {
        ADD_FAILURE() << label << ": limit 1 in 3-byte chunks\n got:\n"
                      << chunked << " want:\n" << want;
        return false;
      }
    }
  }
  const std::string want = Outcome(whole);
  for (size_t chunk_size : {size_t{1}, size_t{3}}) {
    const std::string got = ReadOutcome(read, document, stream_error, kAllEntries, chunk_size);
    if (got != want) {
      ADD_FAILURE() << label << ": " << chunk_size << "-byte chunks\n got:\n"
                    << got << " want:\n" << want;
      return false;
    }
  }
  return true;
}

// ReadingPathsAgree over `document` and over its damaged forms: cut at every byte (the
// body ending cleanly there, and breaking off there), and with a byte replaced by markup
// or by bytes that are not text at every place.
inline void ExpectReadingPathsAgreeWhenDamaged(ReadEntriesFunction read,
                                               const std::string& document,
                                               const std::string& label) {
  if (!ReadingPathsAgree(read, document, std::nullopt, label)) return;
  const std::optional<std::string> broke_off = "unexpected EOF reading body";
  const std::vector<std::string> damages = {"<", "&", "/", "\"", ">", std::string(1, '\0'),
                                            "\xFF", "%"};
  for (size_t at = 0; at < document.size(); ++at) {
    const std::string cut = document.substr(0, at);
    const std::string where = label + " at " + std::to_string(at);
    if (!ReadingPathsAgree(read, cut, std::nullopt, where + " (cut)")) return;
    if (!ReadingPathsAgree(read, cut, broke_off, where + " (broke off)")) return;
    for (const std::string& damage : damages) {
      std::string damaged = document;
      damaged.replace(at, 1, damage);
      if (!ReadingPathsAgree(read, damaged, std::nullopt, where + " (" + damage + ")")) return;
    }
  }
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_READING_PATHS_TESTING_H_
