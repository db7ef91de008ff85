#include "feed/fetch/transfer.h"

#include <cassert>
#include <utility>

namespace repowatch {

namespace {

// The longest wait for the network in one step; libcurl's own timers (connect, stall and
// transfer limits) shorten it.
constexpr int kPollMilliseconds = 1000;

CURLcode CodeOfMultiFailure(CURLMcode code) {
  return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

}  // namespace

CurlTransfer::CurlTransfer() : multi_(curl_multi_init()) {}

CurlTransfer::~CurlTransfer() {
  Stop();
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

bool CurlTransfer::Start(CURL* easy) {
  Stop();
  ended_ = false;
  result_ = CURLE_OK;
  if (multi_ == nullptr || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    ended_ = true;
    result_ = CURLE_FAILED_INIT;
    return false;
  }
  easy_ = easy;
  return true;
}

bool CurlTransfer::RunUntil(const std::function<bool()>& enough) {
  while (!ended_ && !enough()) {
    int running = 0;
    CURLMcode code = curl_multi_perform(multi_, &running);
    if (code != CURLM_OK) {
      ended_ = true;
      result_ = CodeOfMultiFailure(code);
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
        ended_ = true;
        result_ = message->data.result;
      }
    }
    if (ended_ || enough()) break;
    code = curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    if (code != CURLM_OK) {
      ended_ = true;
      result_ = CodeOfMultiFailure(code);
    }
  }
  return ended_;
}

void CurlTransfer::Resume() {
  if (easy_ != nullptr && !ended_) curl_easy_pause(easy_, CURLPAUSE_CONT);
}

void CurlTransfer::Stop() {
  if (easy_ == nullptr) return;
  curl_multi_remove_handle(multi_, easy_);
  easy_ = nullptr;
}

TransferBodyStream::TransferBodyStream(CurlTransfer& transfer,
                                       std::function<std::string(CURLcode)> failure_text)
    : transfer_(transfer), failure_text_(std::move(failure_text)) {}

size_t TransferBodyStream::Offer(const char* data, size_t length) {
  // Pausing is the exception: libcurl holds the paused bytes in a copy and hands them back in
  // small pieces on resuming, copying the rest again whenever a piece pauses it anew. So
  // every piece is taken while the bytes not yet handed out stay under the bound.
  if (handed_out_ || chunk_.size() >= kMaxHeldBytes) {
    paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  chunk_.append(data, length);
  return length;
}

Result<std::string_view> TransferBodyStream::Next() {
  assert(!handed_out_ || !chunk_.empty());
  // The reader is done with the chunk handed out last (bytes taken before the first call,
  // with the response's head, have not been handed out yet).
  if (handed_out_) {
    chunk_.clear();
    handed_out_ = false;
  }
  if (paused_) {
    paused_ = false;
    transfer_.Resume();
  }
  transfer_.RunUntil([this] { return !chunk_.empty(); });
  handed_out_ = !chunk_.empty();
  if (handed_out_) return std::string_view(chunk_);
  if (transfer_.result() != CURLE_OK) return Fail(failure_text_(transfer_.result()));
  return std::string_view();
}

}  // namespace repowatch
