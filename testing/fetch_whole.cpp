#include "testing/fetch_whole.h"

#include <memory>
#include <utility>

namespace repowatch {

Result<LoadedDocument> FetchWhole(const FeedClient& client, std::string_view link, std::string_view user_agent) {
  Result<std::unique_ptr<DocumentStream>> body = client.Open(link, user_agent);
  if (!body) return std::unexpected(std::move(body.error()));
  return ReadToEnd(**body);
}

}  // namespace repowatch
