// gzip for the tests of the decoding side: compressing a member, and decoding a whole input
// at once.
#ifndef REPOWATCH_TESTING_GZIP_H_
#define REPOWATCH_TESTING_GZIP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "feed/fetch/gzip_decoder.h"
#include "util/error.h"

namespace repowatch {

// One gzip member holding `data`.
std::string GzipMember(std::string_view data);

// Decodes the next compressed bytes with `decoder` and appends the output to *out. Returns
// early, with success, once out->size() exceeds `max_size` (the rest of the input is then
// not decoded). Fails as GzipDecoder::DecodeSome does.
Result<void> DecodeGzip(GzipDecoder& decoder, std::string_view input, std::string* out,
                        uint64_t max_size);

}  // namespace repowatch

#endif  // REPOWATCH_TESTING_GZIP_H_
