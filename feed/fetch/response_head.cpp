/*
 * Collects the head of a response in an Exchange, one line per call, and decides at the empty line
 * what becomes of the response. An empty `status_line` marks that a status line is due, and a
 * disposition other than kUndecided marks that the head is over. Interim responses put the
 * Exchange back to the first of these states, so their headers do not leak into the final
 * response.
 */
#include "feed/fetch/response_head.h"

#include <string>
#include <string_view>

#include "feed/fetch/exchange.h"
#include "feed/fetch/redirect.h"
#include "feed/fetch/status_line.h"
#include "util/strings.h"

namespace repowatch {

namespace {

using Clock = TransferWatch::Clock;

// Text of only spaces and tabs gives an empty view. For " gzip\t", `first` is 1 and `last` is 4,
// so 4 characters from index 1 remain.
std::string_view TrimSpaceAndTab(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The order matters: a redirect status without a usable Location falls through to the success
// test, fails it and becomes kStatusError, as does 304. `gzip` is set only when the body will be
// read.
void DecideDisposition(Exchange* exchange) {
  if (exchange->status < 0) {
    exchange->disposition = Disposition::kMalformed;
  } else if (IsRedirectStatus(exchange->status) && exchange->location &&
             !exchange->location->empty()) {
    exchange->disposition = Disposition::kFollow;
  } else if (!IsSuccessStatus(exchange->status)) {
    exchange->disposition = Disposition::kStatusError;
  } else {
    exchange->gzip =
        exchange->content_encoding && EqualsIgnoreCase(*exchange->content_encoding, "gzip");
    exchange->disposition = Disposition::kReadBody;
  }
}

}  // namespace

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t length = size * count;
  // Header lines and trailers count as activity too, so they hold off the stall limit.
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
    // A count other than `length` makes libcurl abort the transfer with an error, so the flag is
    // set first to tell this end from a real failure.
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

}  // namespace repowatch
