// Test support for the Atom and RSS readers: the ways of reading one document that must
// give the same result. A reading given a dated-entry limit gives the whole reading cut by
// KeepFirstDated, and fails where it fails with the same text; a document handed out in
// small chunks reads as it does in one.
#ifndef REPOWATCH_TESTING_READING_PATHS_H_
#define REPOWATCH_TESTING_READING_PATHS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/document.h"
#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

using ReadEntriesFunction = Result<std::vector<FeedEntry>> (*)(DocumentStream&, size_t);

// A reading's result written out whole, for comparison and for readable failures.
std::string Outcome(const Result<std::vector<FeedEntry>>& result);

// Reads `document` with `read` through a MemoryDocumentStream of `chunk_size` chunks.
Result<std::vector<FeedEntry>> ReadDocument(
    ReadEntriesFunction read, std::string_view document, std::optional<std::string> stream_error,
    size_t dated_limit, size_t chunk_size = MemoryDocumentStream::kDefaultChunkSize);

// Outcome(ReadDocument(...)).
std::string ReadOutcome(ReadEntriesFunction read, std::string_view document,
                        const std::optional<std::string>& stream_error, size_t dated_limit,
                        size_t chunk_size = MemoryDocumentStream::kDefaultChunkSize);

// Checks every path against the whole reading of `document` (limits 0, 1, 2, 3 and 10;
// chunks of 1 and 3 bytes, also with a limit). Adds one failure naming `label` and the
// first path that disagrees, and returns false then.
bool ReadingPathsAgree(ReadEntriesFunction read, std::string_view document,
                       const std::optional<std::string>& stream_error, const std::string& label);

// ReadingPathsAgree over `document` and over its damaged forms: cut at every byte (the
// body ending cleanly there, and breaking off there), and with a byte replaced by markup
// or by bytes that are not text at every place.
void ExpectReadingPathsAgreeWhenDamaged(ReadEntriesFunction read, const std::string& document,
                                        const std::string& label);

// ReadingPathsAgree over every file of the shared test corpus (tests/corpus); adds a failure
// when the corpus holds no file.
void ExpectCorpusReadsAlike(ReadEntriesFunction read);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_READING_PATHS_H_
