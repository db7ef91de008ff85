// Streaming gzip decoding (RFC 1952) of a response body, one or more members in a row.
#ifndef REPOWATCH_FEED_FETCH_GZIP_DECODER_H_
#define REPOWATCH_FEED_FETCH_GZIP_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include <zlib.h>

#include "util/error.h"

namespace repowatch {

class GzipDecoder {
 public:
  GzipDecoder();
  ~GzipDecoder();
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  // Decodes from the front of `input` and appends the output to *out, stopping once out has
  // grown by at least `max_growth` bytes (by less than 16 KiB more). Returns how many input
  // bytes were consumed; the rest must be passed again. With output still held back
  // (has_pending_output), call again even with no input. Fails with "gzip: invalid header",
  // "gzip: invalid checksum" or "gzip: " and zlib's text for other corrupt data; after a
  // failure every call fails the same way.
  Result<size_t> DecodeSome(std::string_view input, std::string* out, size_t max_growth);

  // The last DecodeSome stopped with decoded output not yet handed out.
  bool has_pending_output() const { return output_full_; }

  // Checks the end of the input: fails with "unexpected EOF" when it stopped inside a
  // member. No input at all is a clean, empty end.
  Result<void> Finish();

 private:
  // Records and returns a failure of inflate, named by where in the member it came: the
  // header, the deflate data (zlib's own text), or the trailer's CRC and length.
  Result<void> Failed();
  // Starts reading a member's header; every member's header is watched for its end.
  bool StartMember();

  z_stream stream_{};
  gz_header header_{};         // header_.done turns 1 once the member's header is read
  bool in_trailer_ = false;    // the member's last deflate block has ended
  bool ready_ = false;         // inflateInit2 succeeded
  bool in_member_ = false;     // a member started and has not ended yet
  bool member_ended_ = false;  // at least one member ended: the next needs a reset
  bool output_full_ = false;   // the last inflate filled its output: more may be held back
  std::string error_;          // set after a failure
};

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_GZIP_DECODER_H_
