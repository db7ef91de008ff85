// The body of the final response as it arrives: decoded from gzip when it is so encoded,
// capped in size, and kept with the reason when reading it broke off.
#ifndef REPOWATCH_FEED_FETCH_RESPONSE_BODY_H_
#define REPOWATCH_FEED_FETCH_RESPONSE_BODY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "feed/document.h"
#include "feed/fetch/gzip_decoder.h"

namespace repowatch {

// The largest decoded body a fetch accepts.
inline constexpr uint64_t kMaxBodyBytes = uint64_t{64} << 20;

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

// The text of the failure of a body that grew past `max_bytes` decoded bytes.
std::string BodyTooLargeText(uint64_t max_bytes);

// The body of the final response read as the reader asks: a DocumentStream over the raw
// bytes as they come off the wire (`raw`, whose failure is the transport's), decoded from
// gzip on the way when `gzip`, and capped. Its chunks: the raw ones for a plain body, at
// most about kDecodedChunkBytes of output for gzip (a small compressed chunk can decode to
// megabytes). It hands out the first `max_bytes` decoded bytes; past them it fails with
// BodyTooLargeText. Corrupt gzip data fails with the decoder's text once the bytes decoded
// before it are handed out, and gzip data that stops inside a member fails with "unexpected
// EOF" at the end. Every failure repeats on later calls.
class ResponseBodyStream final : public DocumentStream {
 public:
  static constexpr size_t kDecodedChunkBytes = size_t{64} << 10;

  // `raw` must outlive this stream.
  ResponseBodyStream(DocumentStream& raw, bool gzip, uint64_t max_bytes = kMaxBodyBytes);

  Result<std::string_view> Next() override;

 private:
  // The next decoded bytes of a gzip body, into decoded_; empty at the raw body's end.
  Result<std::string_view> NextDecoded();
  Result<std::string_view> Broken(std::string text);

  DocumentStream& raw_;
  std::unique_ptr<GzipDecoder> gzip_;  // null for a plain body
  uint64_t max_bytes_;
  uint64_t handed_out_ = 0;  // decoded bytes handed out so far: at most max_bytes_
  std::string_view raw_rest_;  // gzip: raw bytes of raw_'s last chunk not decoded yet
  std::string decoded_;        // gzip: the chunk handed out last
  std::optional<std::string> corrupt_;  // gzip: the failure that follows decoded_
  std::optional<std::string> failure_;  // set once the body broke
  bool ended_ = false;                  // the body ended cleanly
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_RESPONSE_BODY_H_
