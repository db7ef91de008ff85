// gzip compression for the tests of the decoding side.
#ifndef REPOWATCH_FEED_FETCH_GZIP_TEST_UTIL_H_
#define REPOWATCH_FEED_FETCH_GZIP_TEST_UTIL_H_

#include <string>
#include <string_view>

#include <zlib.h>

namespace repowatch {

// One gzip member holding `data`.
inline std::string GzipMember(std::string_view data) {
  z_stream stream{};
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

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_GZIP_TEST_UTIL_H_
