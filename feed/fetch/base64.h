// Base64 encoding with the standard alphabet and padding (RFC 4648, section 4).
#ifndef REPOWATCH_FEED_FETCH_BASE64_H_
#define REPOWATCH_FEED_FETCH_BASE64_H_

#include <string>
#include <string_view>

namespace repowatch {

// Returns the Base64 form of `bytes`, padded with "=" to a multiple of four characters.
std::string Base64Encode(std::string_view bytes);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_FETCH_BASE64_H_
