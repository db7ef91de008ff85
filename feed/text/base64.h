// Base64 (RFC 4648, standard alphabet, with padding).
#ifndef REPOWATCH_FEED_TEXT_BASE64_H_
#define REPOWATCH_FEED_TEXT_BASE64_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace repowatch {

// Decodes `text`, ignoring carriage returns and line feeds. Returns nullopt when the rest is
// not Base64: a character outside the alphabet, a length that is not a multiple of four, or
// padding anywhere but at the end.
std::optional<std::string> DecodeBase64(std::string_view text);

// Decodes `text` as above, but stops after the first quantum that brings the output to
// `max_bytes` or more: the rest of `text` is neither decoded nor checked. Returns nullopt when
// the decoded part is not Base64. For reading the start of a long encoded value cheaply.
std::optional<std::string> DecodeBase64Prefix(std::string_view text, size_t max_bytes);

}  // namespace repowatch

#endif  // REPOWATCH_FEED_TEXT_BASE64_H_
