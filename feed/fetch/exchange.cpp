#include "feed/fetch/exchange.h"

#include <unistd.h>

#include <chrono>

#include "feed/fetch/receive_age.h"

namespace repowatch {

namespace {

using Clock = TransferWatch::Clock;

}  // namespace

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
    if (std::optional<std::chrono::milliseconds> age =
            TimeSinceDataReceived(exchange->chain->socket)) {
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

}  // namespace repowatch
