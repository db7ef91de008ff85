#include "feed/fetch/redirect.h"

#include "feed/fetch/request.h"
#include "util/quote.h"

namespace repowatch {

Result<RedirectTarget> FollowRedirect(const Url& from, std::string_view location,
                                      int requests_sent) {
  Result<Url> reference = ParseUrl(location);
  if (!reference) {
    return Fail(RequestErrorPrefix(from) + "failed to parse Location header " + Quote(location) +
                ": " + reference.error().message);
  }
  if (requests_sent >= kMaxRequestsPerChain) {
    return Fail("Get " + Quote(location) + ": stopped after " +
                std::to_string(kMaxRequestsPerChain) + " redirects");
  }
  RedirectTarget next;
  next.url = ResolveReference(from, *reference);
  if (!(from.scheme == "https" && next.url.scheme == "http")) {
    next.referer = from.StringWithoutUserInfo();
  }
  return next;
}

}  // namespace repowatch
