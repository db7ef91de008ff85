// Base64 (RFC 4648, standard alphabet, with padding).
#ifndef REPOWATCH_FEED_TEXT_BASE64_H_
#define REPOWATCH_FEED_TEXT_BASE64_H_

#include <optional>
#include <string>
#include <string_view>

namespace repowatch {

// Decodes `text`, ignoring carriage returns and line feeds. Returns nullopt when the rest is
// not Base64: a character outside the alphabet, a length that is not a multiple of four, or
// padding anywhere but at the end.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_BASE64_H_
