// The shared test corpus: the feed documents under tests/corpus, read from the source tree.
#ifndef REPOWATCH_TESTING_CORPUS_H_
#define REPOWATCH_TESTING_CORPUS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace repowatch {

struct CorpusFile {
  std::filesystem::path path;  // under CorpusDirectory()
  std::string bytes;           // the whole file
};

// tests/corpus of the source tree the tests were built from.
std::filesystem::path CorpusDirectory();

// Every regular file under CorpusDirectory(), its index and notes (INDEX.tsv, SOURCES.md)
// included, in path order; none when the directory cannot be read.
std::vector<CorpusFile> CorpusFiles();

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_CORPUS_H_
