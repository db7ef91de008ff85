// The state of one fetch chain and of its request in flight, as libcurl's callbacks fill
// it, and the callbacks that watch the transfer: body bytes, progress and the socket.
#ifndef REPOWATCH_FEED_FETCH_EXCHANGE_H_
#define REPOWATCH_FEED_FETCH_EXCHANGE_H_

#include <cstddef>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "feed/fetch/feed_client_limits.h"
#include "feed/fetch/transfer.h"
#include "feed/fetch/transfer_watch.h"

namespace repowatch {

// What lives as long as the chain's handle: the time limits, and the socket of the
// connection in use, which libcurl reports through its socket callbacks (it may close a
// connection as late as when the handle is cleaned up, so this must outlive the handle).
struct Chain {
  Chain(const FeedClientLimits& limits, TransferWatch::Clock::time_point start)
      : watch(limits.transfer_timeout_seconds, limits.stall_timeout_seconds, start) {}

  TransferWatch watch;
  int socket = -1;  // the TCP socket opened last, while it is open; -1 otherwise
};

// What becomes of a response once its head is complete.
enum class Disposition { kUndecided, kFollow, kStatusError, kMalformed, kReadBody };

// The state of one request's exchange, filled by libcurl's callbacks.
struct Exchange {
  Exchange(Chain* chain_of_request, CURL* curl) : chain(chain_of_request), handle(curl) {}

  Chain* chain;
  CURL* handle;
  bool connected = false;                    // the connection is ready and the request is going out
  std::optional<std::string> limit_failure;  // a time limit ended the transfer, with this text
  std::string status_line;
  int status = -1;
  std::optional<std::string> location;
  std::optional<std::string> content_encoding;
  Disposition disposition = Disposition::kUndecided;
  bool stopped_on_purpose = false;    // a callback ended the transfer, not a failure
  bool gzip = false;                  // kReadBody: the body carries Content-Encoding gzip
  TransferBodyStream* raw = nullptr;  // takes the bytes of the final response's body
};

// CURLOPT_WRITEFUNCTION, with the Exchange as its data: hands the final body's bytes to
// `raw` (pausing the transfer while the reader holds a chunk) and ends any other transfer.
size_t OnBodyBytes(char* data, size_t size, size_t count, void* user);

// CURLOPT_XFERINFOFUNCTION, with the Exchange as its data: called by libcurl often while a
// transfer runs, and about once a second while it waits; ends the transfer when a time
// limit is exceeded, with the limit's text in limit_failure.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// CURLOPT_SOCKOPTFUNCTION and CURLOPT_CLOSESOCKETFUNCTION, with the Chain as their data:
// keep Chain::socket up to date.
int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype purpose);
int OnSocketClosing(void* user, curl_socket_t socket);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_EXCHANGE_H_
