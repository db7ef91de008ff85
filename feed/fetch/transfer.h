// A libcurl transfer driven from the caller's thread through a multi handle of its own, so
// that it can stop once a response's head is read and go on as its body is asked for.
#ifndef REPOWATCH_FEED_FETCH_TRANSFER_H_
#define REPOWATCH_FEED_FETCH_TRANSFER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "feed/document.h"
#include "util/error.h"

namespace repowatch {

class CurlTransfer {
 public:
  CurlTransfer();
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Starts a transfer of `easy`, whose options are set; `easy` must outlive it. Returns
  // false when libcurl refuses (the transfer then counts as ended with CURLE_FAILED_INIT).
  bool Start(CURL* easy);

  // Drives the transfer, waiting for the network in between, until `enough()` holds (asked
  // after every step) or the transfer has ended. Returns whether it has ended.
  bool RunUntil(const std::function<bool()>& enough);

  // Resumes a transfer that a write callback paused; libcurl may hand the held-back bytes
  // to the callback within this call.
  void Resume();

  // Detaches the easy handle, ended or not, so that it can start another transfer.
  void Stop();

  bool ended() const { return ended_; }
  CURLcode result() const { return result_; }  // once ended
  CURL* easy() const { return easy_; }

 private:
  CURLM* multi_;
  CURL* easy_ = nullptr;  // attached to multi_ while not null
  bool ended_ = false;
  CURLcode result_ = CURLE_OK;
};

// The raw body bytes of a running transfer as a DocumentStream. The transfer's write
// callback hands the bytes over with Offer; each Next gives the previous chunk back, resumes
// the transfer if it was paused and drives it until bytes come or it ends, and hands out
// what came as one chunk. At most kMaxHeldBytes (plus one piece of the transfer's receive
// buffer) are held; past that, and while the reader has the chunk, the transfer is paused.
// A transfer that ended with a failure gives `failure_text` of its code, on this and every
// later call.
class TransferBodyStream final : public DocumentStream {
 public:
  static constexpr size_t kMaxHeldBytes = size_t{1} << 20;

  TransferBodyStream(CurlTransfer& transfer, std::function<std::string(CURLcode)> failure_text);

  // For the write callback: takes a copy of the bytes and returns `length`, or returns
  // CURL_WRITEFUNC_PAUSE while the reader holds the chunk or kMaxHeldBytes are waiting.
  size_t Offer(const char* data, size_t length);

  Result<std::string_view> Next() override;

 private:
  CurlTransfer& transfer_;
  std::function<std::string(CURLcode)> failure_text_;
  std::string chunk_;        // the bytes handed out last, or taken and not yet handed out
  bool paused_ = false;      // Offer paused the transfer
  bool handed_out_ = false;  // chunk_ is the chunk the last Next returned
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_TRANSFER_H_
