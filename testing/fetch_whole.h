// A fetch read whole into memory, for tests that look at a body as a whole.
#ifndef REPOWATCH_TESTING_FETCH_WHOLE_H_
#define REPOWATCH_TESTING_FETCH_WHOLE_H_

#include <string_view>

#include "feed/document.h"
#include "feed/fetch/feed_client.h"
#include "util/error.h"

namespace repowatch {

// client.Open(link, user_agent) read to its end: fails as Open fails; a body that broke off
// carries the failure's text in stream_error.
Result<LoadedDocument> FetchWhole(const FeedClient& client, std::string_view link,
                                  std::string_view user_agent);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_FETCH_WHOLE_H_
