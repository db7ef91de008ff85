// The checks and the header lines of one GET request of a fetch chain.
#ifndef REPOWATCH_FEED_FETCH_REQUEST_H_
#define REPOWATCH_FEED_FETCH_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/url/url.h"
#include "util/error.h"

namespace repowatch {

// What goes on the wire for one request, and where it goes.
struct RequestHead {
  std::string connect_url;  // scheme://host[:port]/ with the ASCII host, no user information
  std::string target;       // the request target, sent verbatim after "GET "
  std::vector<std::string> headers;  // "Name: value" lines, in the order they are written
};

// The prefix of every failure of the request for `url`: "Get " and the URL written out in
// full with its password as "***", in double quotes, then ": ".
std::string RequestErrorPrefix(const Url& url);

// Drops a port separator with no digits after it from the host ("example.com:" becomes
// "example.com").
void RemoveEmptyPort(Url* url);

// Checks a request's URL before anything is sent. Fails, without the prefix, with
// "unsupported protocol scheme \"<scheme>\"" unless the scheme is http or https, else with
// "http: no Host in request URL" when the host is empty.
Result<void> CheckRequestUrl(const Url& url);

// Builds the request for `url`: the request target, then Host (ASCII form of the host name,
// with the port when the URL names one), User-Agent, Authorization (Basic, when the URL has
// user information) and Referer (when given), then Accept-Encoding: gzip. Fails, without
// the prefix, when the host name has no ASCII form or a header value holds a line break.
Result<RequestHead> BuildRequestHead(const Url& url, std::string_view user_agent,
                                     const std::optional<std::string>& referer);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_REQUEST_H_
