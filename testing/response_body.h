// The body of a final response kept whole as it arrives: decoded from gzip when it is so
// encoded, capped in size, and kept with the reason when reading it broke off. The reference
// that the tests compare the streamed body (feed/fetch/response_body.h) with.
#ifndef REPOWATCH_TESTING_RESPONSE_BODY_H_
#define REPOWATCH_TESTING_RESPONSE_BODY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "feed/document.h"
#include "feed/fetch/gzip_decoder.h"
#include "feed/fetch/response_body.h"

namespace repowatch {

class ResponseBody {
 public:
  // `gzip`: the body carries Content-Encoding gzip and is decoded on the fly.
  ResponseBody(bool gzip, uint64_t max_bytes);

  // The response announced `length` body bytes (its Content-Length, for a body not in gzip):
  // room for them is made at once when they fit under the cap, so the body is never copied
  // while it grows. Call before the first Append; a wrong length costs memory, not bytes.
  void ExpectLength(uint64_t length);

  // Takes the next body bytes as they came off the wire. Returns false once the body is
  // broken: the gzip data is corrupt, or the decoded body grew past the cap ("response body
  // exceeds 64 MiB"; the first max_bytes bytes are kept). No more bytes are taken then.
  bool Append(std::string_view raw);

  // The raw body ended cleanly; gzip data that stops inside a member breaks the body now.
  void Finish();

  // Reading the body broke off with the transport's `text` (kept unless already broken).
  void BreakOff(std::string text);

  bool broken() const { return document_.stream_error.has_value(); }

  // The bytes that arrived, with the failure's text when reading broke off.
  LoadedDocument TakeDocument() { return std::move(document_); }

 private:
  void CheckSize();
  // Makes room for `more` bytes past the current size: at least doubling the buffer, in
  // steps of at least kFirstStep, and never beyond one byte past the cap.
  void MakeRoom(uint64_t more);

  std::unique_ptr<GzipDecoder> gzip_;
  uint64_t max_bytes_;
  LoadedDocument document_;
};

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_RESPONSE_BODY_H_
