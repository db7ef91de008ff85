/*
 * Readings are compared as text: each result, entries or error, is flattened to one string, and
 * two readings agree when their strings are equal. The reference is the reading without a limit in
 * default-size chunks, and every other limit and chunk size is measured against it. The damage and
 * corpus checks feed that same comparison with more documents. Disagreements are recorded as
 * non-fatal gtest failures, so the returned bool is what lets a caller stop early.
 */
#include "testing/reading_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/corpus.h"

namespace repowatch {

std::string Outcome(const Result<std::vector<FeedEntry>>& result) {
  if (!result) return "error: " + result.error().message + "\n";
  std::string out;
  for (const FeedEntry& entry : *result) {
    // Seconds and nanoseconds are two plain integers joined by a dot, without zero padding: 5 s
    // and 7 ns print as "5.7", which is not a decimal fraction.
    out += "title=" + entry.title + "\ncontent=" + entry.content + "\nlink=" + entry.link +
           "\npublished=" +
           (entry.published ? std::to_string(entry.published->seconds) + "." +
                                  std::to_string(entry.published->nanos)
                            : std::string("none")) +
           "\n";
  }
  return out;
}

Result<std::vector<FeedEntry>> ReadDocument(ReadEntriesFunction read, std::string_view document,
                                            std::optional<std::string> stream_error,
                                            size_t dated_limit, size_t chunk_size) {
  // Each call builds its own stream, so every reading starts at the first byte.
  MemoryDocumentStream stream(document, std::move(stream_error), chunk_size);
  return read(stream, dated_limit);
}

std::string ReadOutcome(ReadEntriesFunction read, std::string_view document,
                        const std::optional<std::string>& stream_error, size_t dated_limit,
                        size_t chunk_size) {
  return Outcome(ReadDocument(read, document, stream_error, dated_limit, chunk_size));
}

bool ReadingPathsAgree(ReadEntriesFunction read, std::string_view document,
                       const std::optional<std::string>& stream_error, const std::string& label) {
  const Result<std::vector<FeedEntry>> whole =
      ReadDocument(read, document, stream_error, kAllEntries);
  for (size_t limit : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{10}}) {
    // KeepFirstDated cuts in place, so each limit starts from a fresh copy of the whole reading.
    Result<std::vector<FeedEntry>> cut = whole;
    // An error is left uncut, so even limit 0 must fail with the same text.
    if (cut) KeepFirstDated(&*cut, limit);
    const std::string want = Outcome(cut);
    const std::string got = ReadOutcome(read, document, stream_error, limit);
    if (got != want) {
      ADD_FAILURE() << label << ": limit " << limit << "\n got:\n" << got << " want:\n" << want;
      return false;
    }
    // Joins both variations: a limited reading whose input is also split every three bytes.
    if (limit == 1) {
      const std::string chunked = ReadOutcome(read, document, stream_error, limit, 3);
      if (chunked != want) {
        ADD_FAILURE() << label << ": limit 1 in 3-byte chunks\n got:\n"
                      << chunked << " want:\n"
                      << want;
        return false;
      }
    }
  }
  const std::string want = Outcome(whole);
  for (size_t chunk_size : {size_t{1}, size_t{3}}) {
    const std::string got = ReadOutcome(read, document, stream_error, kAllEntries, chunk_size);
    if (got != want) {
      ADD_FAILURE() << label << ": " << chunk_size << "-byte chunks\n got:\n"
                    << got << " want:\n"
                    << want;
      return false;
    }
  }
  return true;
}

void ExpectReadingPathsAgreeWhenDamaged(ReadEntriesFunction read, const std::string& document,
                                        const std::string& label) {
  // Stops here if the intact document already disagrees, since the damaged forms would mostly
  // repeat that failure.
  if (!ReadingPathsAgree(read, document, std::nullopt, label)) return;
  const std::optional<std::string> broke_off = "unexpected EOF reading body";
  // The NUL needs the counted constructor: a "\0" literal would convert to an empty string, and
  // the replacement below would then delete a byte.
  const std::vector<std::string> damages = {"<",    "&", "/", "\"", ">", std::string(1, '\0'),
                                            "\xFF", "%"};
  // Starts with the empty document. Each position costs 10 checks of 9 readings, so 100 bytes take
  // about 9000 readings; keep documents short.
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

void ExpectCorpusReadsAlike(ReadEntriesFunction read) {
  int files = 0;
  for (const CorpusFile& file : CorpusFiles()) {
    // The result is ignored on purpose, so one disagreeing file does not hide the others.
    ReadingPathsAgree(read, file.bytes, std::nullopt, file.path.string());
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus under " << CorpusDirectory();
}

}  // namespace repowatch
