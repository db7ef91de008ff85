// For the tests: the streaming JSON Feed reader compared with the whole-document decoder.
#ifndef REPOWATCH_TESTING_JSON_READ_PATHS_H_
#define REPOWATCH_TESTING_JSON_READ_PATHS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_entry.h"
#include "util/error.h"

namespace repowatch {

// What ReadJsonFeed must give for the document `bytes`: "Failed to detect feed type" where
// StartsWithJsonValue refuses the text after the leading bytes detection passes over, else
// what the whole-document decoder gives, cut by KeepFirstDated(dated_limit).
Result<std::vector<FeedEntry>> ExpectedJsonFeed(std::string_view bytes, size_t dated_limit);

// Reads `bytes` with ReadJsonFeed in chunks of 1, 2, 3, 7 and 64K bytes, with the dated limits
// 0, 1, 2, 3, 10 and kAllEntries, also as a body that broke off; adds a test failure naming
// `label` for the first reading that differs from ExpectedJsonFeed. Returns whether all agree.
bool ExpectReadPathsAgree(std::string_view bytes, std::string_view label);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_JSON_READ_PATHS_H_
