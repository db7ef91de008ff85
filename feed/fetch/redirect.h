// Following a redirect response: the next request's URL and Referer, and the chain's limit.
#ifndef REPOWATCH_FEED_FETCH_REDIRECT_H_
#define REPOWATCH_FEED_FETCH_REDIRECT_H_

#include <optional>
#include <string>
#include <string_view>

#include "feed/url/url.h"
#include "util/error.h"

namespace repowatch {

// The most requests one fetch sends, the first one included.
inline constexpr int kMaxRequestsPerChain = 10;

struct RedirectTarget {
  Url url;
  std::optional<std::string> referer;  // absent from https to http
};

// The request that follows a redirect whose raw Location value is `location`, received by
// the request for `from` after `requests_sent` requests of the chain. The Location is parsed
// and resolved against `from`; Referer is `from` without its user information. Fails with
// the whole message: RequestErrorPrefix(from) + "failed to parse Location header ..." when
// the Location does not parse, else, once kMaxRequestsPerChain requests were sent,
// "Get " + Quote(location) + ": stopped after 10 redirects".
Result<RedirectTarget> FollowRedirect(const Url& from, std::string_view location,
                                      int requests_sent);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_REDIRECT_H_
