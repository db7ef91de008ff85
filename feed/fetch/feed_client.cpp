#include "feed/fetch/feed_client.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

#include "feed/fetch/receive_age.h"
#include "feed/fetch/redirect.h"
#include "feed/fetch/request.h"
#include "feed/fetch/status_line.h"
#include "feed/fetch/transfer.h"
#include "feed/fetch/transfer_watch.h"
#include "feed/fetch/trust_roots.h"
#include "feed/url/url.h"
#include "util/quote.h"
#include "util/strings.h"

namespace repowatch {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

constexpr long kReceiveBufferBytes = 256 * 1024;

using Clock = TransferWatch::Clock;

// What lives as long as the chain's handle: the time limits, and the socket of the
// connection in use, which libcurl reports through its socket callbacks (it may close a
// connection as late as when the handle is cleaned up, so this must outlive the handle).
struct Chain {
  Chain(const FeedClientLimits& limits, Clock::time_point start)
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
  bool connected = false;  // the connection is ready and the request is going out
  std::optional<std::string> limit_failure;  // a time limit ended the transfer, with this text
  std::string status_line;
  int status = -1;
  std::optional<std::string> location;
  std::optional<std::string> content_encoding;
  Disposition disposition = Disposition::kUndecided;
  bool stopped_on_purpose = false;  // a callback ended the transfer, not a failure
  bool gzip = false;                // kReadBody: the body carries Content-Encoding gzip
  TransferBodyStream* raw = nullptr;  // takes the bytes of the final response's body
};

std::string_view TrimSpaceAndTab(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void DecideDisposition(Exchange* exchange) {
  if (exchange->status < 0) {
    exchange->disposition = Disposition::kMalformed;
  } else if (IsRedirectStatus(exchange->status) && exchange->location &&
             !exchange->location->empty()) {
    exchange->disposition = Disposition::kFollow;
  } else if (!IsSuccessStatus(exchange->status)) {
    exchange->disposition = Disposition::kStatusError;
  } else {
    exchange->gzip = exchange->content_encoding && EqualsIgnoreCase(*exchange->content_encoding, "gzip");
    exchange->disposition = Disposition::kReadBody;
  }
}

// Called by libcurl for the status line, each header line and the empty line ending the
// head, of interim (1xx) responses too, and later for trailers.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t length = size * count;
  exchange->chain->watch.NoteBytes(Clock::now());
  if (exchange->disposition != Disposition::kUndecided) return length;  // trailers
  std::string_view line(data, length);
  if (exchange->status_line.empty()) {
    exchange->status_line = std::string(line);
    exchange->status = StatusCode(line);
    return length;
  }
  if (line == "\r\n" || line == "\n") {
    if (exchange->status >= 100 && exchange->status <= 199) {
      // An interim response: the real one follows.
      exchange->status_line.clear();
      exchange->location.reset();
      exchange->content_encoding.reset();
      return length;
    }
    DecideDisposition(exchange);
    if (exchange->disposition == Disposition::kReadBody) return length;
    // The body of this response is not wanted: end the transfer here.
    exchange->stopped_on_purpose = true;
    return 0;
  }
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  std::string_view name = line.substr(0, colon);
  std::string_view value = TrimSpaceAndTab(line.substr(colon + 1));
  // The first header of a name counts.
  if (!exchange->location && EqualsIgnoreCase(name, "Location")) {
    exchange->location = std::string(value);
  } else if (!exchange->content_encoding && EqualsIgnoreCase(name, "Content-Encoding")) {
    exchange->content_encoding = std::string(value);
  }
  return length;
}

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t length = size * count;
  exchange->chain->watch.NoteBytes(Clock::now());
  if (exchange->disposition != Disposition::kReadBody || exchange->raw == nullptr) {
    exchange->stopped_on_purpose = true;
    return 0;
  }
  // The reader pulls the body: while it still holds the last bytes, the transfer pauses.
  return exchange->raw->Offer(data, length);
}

// Called by libcurl often while a transfer runs, and about once a second while it waits:
// ends the transfer when a time limit is exceeded.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(user);
  TransferWatch& watch = exchange->chain->watch;
  Clock::time_point now = Clock::now();
  if (!exchange->connected) {
    curl_off_t micros = 0;
    if (curl_easy_getinfo(exchange->handle, CURLINFO_PRETRANSFER_TIME_T, &micros) == CURLE_OK &&
        micros > 0) {
      exchange->connected = true;
      watch.NoteConnected(now);
    }
  }
  if (exchange->connected && watch.Stalled(now)) {
    // The callbacks see bytes only once libcurl hands them on; the system also knows of
    // bytes it holds back, such as part of a header line or of a TLS record.
    if (std::optional<std::chrono::milliseconds> age = TimeSinceDataReceived(exchange->chain->socket)) {
      watch.NoteBytes(now - *age);
    }
  }
  if (std::optional<std::string> failure = watch.Exceeded(now)) {
    exchange->limit_failure = std::move(failure);
    return 1;
  }
  return 0;
}

int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Chain*>(user)->socket = socket;
  return CURL_SOCKOPT_OK;
}

int OnSocketClosing(void* user, curl_socket_t socket) {
  auto* chain = static_cast<Chain*>(user);
  if (chain->socket == socket) chain->socket = -1;
  return ::close(socket);
}

std::string CurlFailureText(CURLcode code, const char* error_buffer) {
  std::string text = error_buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) text = curl_easy_strerror(code);
  return text;
}

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

const char* NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The options that stay the same along the chain.
bool SetCommonOptions(CURL* handle, const FeedClientLimits& limits, Chain* chain, char* error_buffer) {
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer));
  set(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0
  set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
#else
  set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
#endif
  set(curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L));
  set(curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(handle, CURLOPT_SSL_ENABLE_ALPN, 0L));
#if LIBCURL_VERSION_NUM < 0x075600  // NPN support was removed in 7.86.0
  set(curl_easy_setopt(handle, CURLOPT_SSL_ENABLE_NPN, 0L));
#endif
  set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L));
  // An empty proxy means none, and the proxy environment variables are not read.
  set(curl_easy_setopt(handle, CURLOPT_PROXY, ""));
  set(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L));
  set(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds));
  // The stall and whole-chain limits are kept by OnProgress (libcurl's own low-speed check
  // averages over a window and so fires seconds late after a burst).
  set(curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress));
  set(curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, OnSocketOpened));
  set(curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, chain));
  set(curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, OnSocketClosing));
  set(curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, chain));
  set(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine));
  set(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBodyBytes));
  // Larger pieces from the socket: fewer reads and callbacks for a body of many megabytes.
  set(curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes));
  return ok && SetTrustRoots(handle);
}

HeaderList MakeHeaderList(const RequestHead& head) {
  curl_slist* list = nullptr;
  for (const std::string& line : head.headers) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  // "Accept:" with no value keeps libcurl from sending its own Accept header.
  curl_slist* longer = curl_slist_append(list, "Accept:");
  if (longer == nullptr) curl_slist_free_all(list);
  return HeaderList(longer);
}

// Whole seconds from 1 to 86400 in the environment variable `name`; `fallback` when it is
// unset or holds anything else.
long SecondsFromEnvironment(const char* name, long fallback) {
  const char* text = NonEmptyEnvironment(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  long seconds = std::strtol(text, &end, 10);
  if (*end != '\0' || seconds < 1 || seconds > 86400) return fallback;
  return seconds;
}

// The text of the time limit that ended a transfer with `code`, if one did.
std::optional<std::string> LimitFailure(const Exchange& exchange, CURLcode code) {
  if (exchange.limit_failure) return exchange.limit_failure;
  // The backstop of the whole-chain limit (the request's timeout) fired.
  Clock::time_point now = Clock::now();
  if (code == CURLE_OPERATION_TIMEDOUT && exchange.chain->watch.ChainTooLong(now)) {
    return exchange.chain->watch.Exceeded(now);
  }
  return std::nullopt;
}

// The text of a transfer that ended with `code` before the head of its response was
// complete.
std::string FailureBeforeBody(const Exchange& exchange, CURLcode code, const char* error_buffer) {
  if (std::optional<std::string> limit = LimitFailure(exchange, code)) return *limit;
  // libcurl fails a header line longer than it holds (CURL_MAX_HTTP_HEADER) as out of
  // memory, with no text of its own.
  if (code == CURLE_OUT_OF_MEMORY) return "response header too large";
  return CurlFailureText(code, error_buffer);
}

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

// Points the handle at one request: its address, target, headers and the exchange its
// callbacks fill. False when libcurl refuses an option.
bool SetRequestOptions(CURL* h, const RequestHead& head, curl_slist* headers, Exchange* exchange,
                       long timeout_ms) {
  return headers != nullptr &&
         curl_easy_setopt(h, CURLOPT_URL, head.connect_url.c_str()) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, head.target.c_str()) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_HEADERDATA, exchange) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_WRITEDATA, exchange) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_XFERINFODATA, exchange) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms) == CURLE_OK;
}

// The failure text of an exchange that ended with its head and is not followed: no
// response, a malformed status code, or a final status outside 200 to 299.
std::string FailureOfHead(const Exchange& exchange, CURLcode code, const char* error_buffer,
                          const std::string& prefix) {
  switch (exchange.disposition) {
    case Disposition::kMalformed: {
      std::string text = StatusText(exchange.status_line);
      return prefix + "malformed HTTP status code " + Quote(text.substr(0, text.find(' ')));
    }
    case Disposition::kStatusError:
      return HttpStatusError{StatusText(exchange.status_line)}.Message();
    case Disposition::kUndecided:
    case Disposition::kFollow:
    case Disposition::kReadBody:
      break;
  }
  if (code == CURLE_OK) return prefix + "empty response";
  return prefix + FailureBeforeBody(exchange, code, error_buffer);
}

}  // namespace

FeedClientLimits LimitsFromEnvironment() {
  FeedClientLimits limits;
  limits.stall_timeout_seconds = SecondsFromEnvironment("REPOWATCH_STALL_TIMEOUT", limits.stall_timeout_seconds);
  limits.transfer_timeout_seconds =
      SecondsFromEnvironment("REPOWATCH_TRANSFER_TIMEOUT", limits.transfer_timeout_seconds);
  return limits;
}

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
  if (fetch->handle == nullptr || !SetCommonOptions(fetch->handle.get(), limits_, &chain, error_buffer)) {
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
    if (std::optional<std::string> failure = chain.watch.Exceeded(now)) return Fail(prefix + *failure);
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
    fetch->transfer.RunUntil([&exchange] { return exchange.disposition != Disposition::kUndecided; });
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
