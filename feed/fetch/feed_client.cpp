#include "feed/fetch/feed_client.h"

#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "feed/fetch/curl_options.h"
#include "feed/fetch/exchange.h"
#include "feed/fetch/fetch_failure.h"
#include "feed/fetch/redirect.h"
#include "feed/fetch/request.h"
#include "feed/fetch/response_body.h"
#include "feed/fetch/transfer.h"
#include "feed/fetch/transfer_watch.h"
#include "feed/url/url.h"

namespace repowatch {

namespace {

using Clock = TransferWatch::Clock;

// Everything one fetch holds while the reader pulls its final body: the chain's limits, the
// handle and its transfer, the exchange the callbacks fill, and the body's streams. Members
// are destroyed in reverse order: the streams, then the transfer (which closes the
// connection, calling back into the chain), the exchange and the header list it used, the
// handle, and the chain last.
struct Fetch final : public DocumentStream {
  explicit Fetch(const FeedClientLimits& limits) : chain(limits, Clock::now()) {}
  Fetch(const Fetch&) = delete;
  Fetch& operator=(const Fetch&) = delete;

  Result<std::string_view> Next() override { return body->Next(); }

  // The text of a body that broke off with `code`.
  std::string BodyFailure(CURLcode code) const {
    if (std::optional<std::string> limit = LimitFailure(*exchange, code)) return *limit;
    return CurlFailureText(code, error_buffer);
  }

  Chain chain;
  char error_buffer[CURL_ERROR_SIZE] = {};
  EasyHandle handle;
  HeaderList headers;
  std::optional<Exchange> exchange;  // of the request in flight
  CurlTransfer transfer;
  std::optional<TransferBodyStream> raw;
  std::optional<ResponseBodyStream> body;  // set once the final response's head is read
};

}  // namespace

Result<std::unique_ptr<DocumentStream>> FeedClient::Open(std::string_view link,
                                                         std::string_view user_agent) const {
  // Declared before the handle, which may call back into it while it is cleaned up.
  auto fetch = std::make_unique<Fetch>(limits_);
  Chain& chain = fetch->chain;
  Result<Url> parsed = ParseUrl(link);
  if (!parsed) return Fail(parsed.error().message);
  Url url = std::move(*parsed);
  // The link's fragment is never sent: not in the request target, the Referer of a
  // redirect, nor the address of a failure.
  url.fragment.clear();
  url.raw_fragment.clear();
  RemoveEmptyPort(&url);
  std::optional<std::string> referer;

  InitialiseCurlOnce();
  char* error_buffer = fetch->error_buffer;
  fetch->handle.reset(curl_easy_init());
  if (fetch->handle == nullptr ||
      !SetCommonOptions(fetch->handle.get(), limits_, &chain, error_buffer)) {
    return Fail(RequestErrorPrefix(url) + "cannot set up the HTTP client");
  }
  Fetch* f = fetch.get();
  fetch->raw.emplace(fetch->transfer, [f](CURLcode code) { return f->BodyFailure(code); });

  // Each round sends one request of the chain. Invariant: `url` and `referer` are those of
  // the next request, `requests_sent` counts the requests already answered, and the handle
  // holds no transfer.
  for (int requests_sent = 0;;) {
    std::string prefix = RequestErrorPrefix(url);
    if (Result<void> ok = CheckRequestUrl(url); !ok) return Fail(prefix + ok.error().message);
    Result<RequestHead> head = BuildRequestHead(url, user_agent, referer);
    if (!head) return Fail(prefix + head.error().message);
    fetch->headers = MakeHeaderList(*head);
    CURL* h = fetch->handle.get();
    Exchange& exchange = fetch->exchange.emplace(&chain, h);
    exchange.raw = &*fetch->raw;
    Clock::time_point now = Clock::now();
    if (std::optional<std::string> failure = chain.watch.Exceeded(now))
      return Fail(prefix + *failure);
    chain.watch.StartRequest();
    // OnProgress keeps the whole-chain limit; this timeout, a second later, is its backstop
    // for any stretch in which libcurl does not call it.
    long timeout_ms = static_cast<long>(chain.watch.ChainTimeLeft(now).count()) + 1000;
    if (!SetRequestOptions(h, *head, fetch->headers.get(), &exchange, timeout_ms)) {
      return Fail(prefix + CurlFailureText(CURLE_URL_MALFORMAT, error_buffer));
    }
    error_buffer[0] = '\0';
    // Runs until the head of the response is read; the body, if it is wanted, is read as
    // the reader pulls it.
    fetch->transfer.Start(h);
    fetch->transfer.RunUntil(
        [&exchange] { return exchange.disposition != Disposition::kUndecided; });
    ++requests_sent;
    if (exchange.disposition == Disposition::kReadBody) {
      fetch->body.emplace(*fetch->raw, exchange.gzip, limits_.max_body_bytes);
      return std::unique_ptr<DocumentStream>(std::move(fetch));
    }
    // Any other response ends its transfer with its head (the callback stops it there).
    fetch->transfer.RunUntil([] { return false; });
    CURLcode code = fetch->transfer.result();
    fetch->transfer.Stop();
    // The list must outlive the transfer; the handle keeps a pointer to it until reset.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);

    if (exchange.disposition != Disposition::kFollow) {
      return Fail(FailureOfHead(exchange, code, error_buffer, prefix));
    }
    Result<RedirectTarget> next = FollowRedirect(url, *exchange.location, requests_sent);
    if (!next) return Fail(next.error().message);
    url = std::move(next->url);
    RemoveEmptyPort(&url);
    referer = std::move(next->referer);
  }
}

}  // namespace repowatch
