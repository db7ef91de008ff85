// Lexical cleaning of slash-separated paths.
#ifndef REPOWATCH_REPORT_CLEAN_PATH_H_
#define REPOWATCH_REPORT_CLEAN_PATH_H_

#include <string>
#include <string_view>

namespace repowatch {

// Returns the shortest path naming the same file as `path` by lexical rules alone: runs of
// slashes become one, "." elements are dropped, an element followed by ".." is removed with
// it, ".." elements at the start of a relative path stay, ".." right after the root is
// dropped, and a trailing slash goes (except for the root "/"). An empty result is ".".
std::string CleanPath(std::string_view path);

}  // namespace repowatch

#endif  // REPOWATCH_REPORT_CLEAN_PATH_H_
