/*
 * Opens the link as a stream and drains it; a failed Open returns its error before anything is
 * read.
 */
#include "testing/fetch_whole.h"

#include <memory>
#include <utility>

namespace repowatch {

Result<LoadedDocument> FetchWhole(const FeedClient& client, std::string_view link,
                                  std::string_view user_agent) {
  RW_ASSIGN_OR_RETURN(std::unique_ptr<DocumentStream> body, client.Open(link, user_agent));
  return ReadToEnd(*body);
}

}  // namespace repowatch
