#include "feed/fetch/curl_options.h"

#include "feed/fetch/response_head.h"
#include "feed/fetch/tls_options.h"
#include "feed/fetch/trust_roots.h"

namespace repowatch {

namespace {

constexpr long kReceiveBufferBytes = 256 * 1024;

}  // namespace

void InitialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

bool SetCommonOptions(CURL* handle, const FeedClientLimits& limits, Chain* chain,
                      char* error_buffer) {
  bool ok = true;
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer));
  set(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0
  set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
#else
  set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS,
                       static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)));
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
  return ok && SetTrustRoots(handle) && SetTlsOptions(handle);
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

}  // namespace repowatch
