/*
 * Compresses with zlib in one call, and drives a GzipDecoder in a loop until the input is used up
 * or the output passes a limit.
 */
#include "testing/gzip.h"

#include <cstdint>
#include <utility>

#include <zlib.h>

namespace repowatch {

std::string GzipMember(std::string_view data) {
  z_stream stream{};
  // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Result<void> DecodeGzip(GzipDecoder& decoder, std::string_view input, std::string* out,
                        uint64_t max_size) {
  // Decoding stops as soon as out holds more than max_size bytes.
  while (out->size() <= max_size) {
    const uint64_t room = max_size - out->size();  // growth past it ends decoding
    // One byte past the limit is allowed so that exceeding it shows: with max_size 10 and 4 bytes
    // held, room is 6 and growth 7. The SIZE_MAX case keeps the + 1 from wrapping.
    const size_t growth = room >= SIZE_MAX ? SIZE_MAX : static_cast<size_t>(room) + 1;
    RW_ASSIGN_OR_RETURN(const size_t consumed, decoder.DecodeSome(input, out, growth));
    input.remove_prefix(consumed);
    // Empty input alone is not the end, as the decoder may still hold output.
    if (input.empty() && !decoder.has_pending_output()) break;
  }
  return {};
}

}  // namespace repowatch
