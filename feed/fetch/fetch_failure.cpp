#include "feed/fetch/fetch_failure.h"

#include "feed/fetch/status_line.h"
#include "util/quote.h"

namespace repowatch {

namespace {

using Clock = TransferWatch::Clock;

}  // namespace

std::string CurlFailureText(CURLcode code, const char* error_buffer) {
  std::string text = error_buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty()) text = curl_easy_strerror(code);
  return text;
}

std::optional<std::string> LimitFailure(const Exchange& exchange, CURLcode code) {
  if (exchange.limit_failure) return exchange.limit_failure;
  // The backstop of the whole-chain limit (the request's timeout) fired.
  Clock::time_point now = Clock::now();
  if (code == CURLE_OPERATION_TIMEDOUT && exchange.chain->watch.ChainTooLong(now)) {
    return exchange.chain->watch.Exceeded(now);
  }
  return std::nullopt;
}

std::string FailureBeforeBody(const Exchange& exchange, CURLcode code, const char* error_buffer) {
  if (std::optional<std::string> limit = LimitFailure(exchange, code)) return *limit;
  // libcurl fails a header line longer than it holds (CURL_MAX_HTTP_HEADER) with no text
  // of its own: as out of memory up to 7.x, as too large from 8.0 on.
  if (code == CURLE_OUT_OF_MEMORY) return "response header too large";
#if LIBCURL_VERSION_NUM >= 0x080000
  if (code == CURLE_TOO_LARGE && error_buffer[0] == '\0') return "response header too large";
#endif
  return CurlFailureText(code, error_buffer);
}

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
    case Disposition::kReadBody: break;
  }
  if (code == CURLE_OK) return prefix + "empty response";
  return prefix + FailureBeforeBody(exchange, code, error_buffer);
}

}  // namespace repowatch
