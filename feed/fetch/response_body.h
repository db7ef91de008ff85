// The body of the final response as the reader pulls it: decoded from gzip when it is so
// encoded, capped in size, and failing with the reason where reading it broke off.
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
  uint64_t handed_out_ = 0;             // decoded bytes handed out so far: at most max_bytes_
  std::string_view raw_rest_;           // gzip: raw bytes of raw_'s last chunk not decoded yet
  std::string decoded_;                 // gzip: the chunk handed out last
  std::optional<std::string> corrupt_;  // gzip: the failure that follows decoded_
  std::optional<std::string> failure_;  // set once the body broke
  bool ended_ = false;                  // the body ended cleanly
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_RESPONSE_BODY_H_
