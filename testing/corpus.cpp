/*
 * Collects the test corpus by walking its directory recursively and reading each regular file
 * whole into memory.
 */
#include "testing/corpus.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace repowatch {

std::filesystem::path CorpusDirectory() {
  return std::filesystem::path(REPOWATCH_SOURCE_DIR) / "tests" / "corpus";
}

std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  std::error_code error;
  // A failed open or step sets error and ends the loop instead of throwing, so a missing directory
  // gives an empty list.
  for (auto it = std::filesystem::recursive_directory_iterator(CorpusDirectory(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files.push_back(CorpusFile{it->path(), std::string(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>())});
  }
  // Directory iteration has no specified order; sorting gives tests the same sequence on each run.
  std::sort(files.begin(), files.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

}  // namespace repowatch
