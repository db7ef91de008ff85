// The failure texts of a fetch: libcurl's, the time limits', and those of a response head
// that is not followed.
#ifndef REPOWATCH_FEED_FETCH_FETCH_FAILURE_H_
#define REPOWATCH_FEED_FETCH_FETCH_FAILURE_H_

#include <optional>
#include <string>

#include <curl/curl.h>

#include "feed/fetch/exchange.h"

namespace repowatch {

// libcurl's text of a transfer that ended with `code`: the error buffer's, line end removed,
// else curl_easy_strerror's.
std::string CurlFailureText(CURLcode code, const char* error_buffer);

// The text of the time limit that ended a transfer with `code`, if one did.
std::optional<std::string> LimitFailure(const Exchange& exchange, CURLcode code);

// The text of a transfer that ended with `code` before the head of its response was
// complete: a time limit's, "response header too large" for a header line longer than
// libcurl holds, else libcurl's.
std::string FailureBeforeBody(const Exchange& exchange, CURLcode code, const char* error_buffer);

// The failure text of an exchange that ended with its head and is not followed: no
// response, a malformed status code, or a final status outside 200 to 299 ("http error: "
// and the status text). `prefix` (RequestErrorPrefix) goes before all but the last.
std::string FailureOfHead(const Exchange& exchange, CURLcode code, const char* error_buffer,
                          const std::string& prefix);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_FETCH_FAILURE_H_
