// Setting up libcurl for a fetch chain: the options that stay the same along the chain,
// and those of each request.
#ifndef REPOWATCH_FEED_FETCH_CURL_OPTIONS_H_
#define REPOWATCH_FEED_FETCH_CURL_OPTIONS_H_

#include <memory>

#include <curl/curl.h>

#include "feed/fetch/exchange.h"
#include "feed/fetch/feed_client_limits.h"
#include "feed/fetch/request.h"

namespace repowatch {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Initialises libcurl once per process; later calls do nothing.
void InitialiseCurlOnce();

// Sets the options that stay the same along the chain: HTTP/1.1 GET over http or https with
// certificates and host names verified, no proxy, redirects and content decoding left to the
// client, the connect timeout of `limits`, and the callbacks of feed/fetch/exchange.h and
// response_head.h (the socket callbacks with `chain`). libcurl writes its failure texts into
// `error_buffer` (CURL_ERROR_SIZE bytes). False when libcurl refuses an option.
bool SetCommonOptions(CURL* handle, const FeedClientLimits& limits, Chain* chain,
                      char* error_buffer);

// The header lines of `head` as libcurl's list, with "Accept:" added so that libcurl sends no
// Accept header of its own; null when memory runs out.
HeaderList MakeHeaderList(const RequestHead& head);

// Points the handle at one request: its address, target, headers and the exchange its
// callbacks fill, with the request's timeout. False when libcurl refuses an option.
bool SetRequestOptions(CURL* h, const RequestHead& head, curl_slist* headers, Exchange* exchange,
                       long timeout_ms);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_CURL_OPTIONS_H_
