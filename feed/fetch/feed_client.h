// The feed client: one GET over HTTP/1.1 (plain or TLS), redirects followed by the client
// itself, the status checked, and the final body handed on as a stream.
#ifndef REPOWATCH_FEED_FETCH_FEED_CLIENT_H_
#define REPOWATCH_FEED_FETCH_FEED_CLIENT_H_

#include <memory>
#include <string_view>

#include "feed/document.h"
#include "feed/fetch/feed_client_limits.h"
#include "util/error.h"

namespace repowatch {

class FeedClient {
 public:
  explicit FeedClient(FeedClientLimits limits) : limits_(limits) {}

  // Sends a GET for `link` with `user_agent` (following up to 10 requests of a redirect
  // chain) over a connection of this call's own: no proxy, no cookies, certificates and
  // host names verified against the system's roots (or SSL_CERT_FILE / SSL_CERT_DIR when
  // set). On a 2xx final response returns its body as a stream that pulls from the network
  // as it is read: decoded from gzip on the way, capped at max_body_bytes, and failing with
  // the transfer's text (or a time limit's) where the body broke off. The connection and the
  // handle live as long as the stream; the time limits keep counting while it is read.
  // Fails with "Get \"<url>\": <cause>" for failures before the body, "http error: <status
  // text>" for a final status outside 200-299, and the URL parser's text for a link that
  // cannot parse. The time limits end the chain with TransferWatch's texts, after the prefix
  // before the body. A header line too long to hold fails with "response header too large"
  // after the prefix.
  Result<std::unique_ptr<DocumentStream>> Open(std::string_view link,
                                               std::string_view user_agent) const;

 private:
  FeedClientLimits limits_;
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_FEED_CLIENT_H_
