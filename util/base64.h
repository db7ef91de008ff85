// Base64 with the standard alphabet and padding (RFC 4648, section 4): the encoding of Basic
// authorization, the decoding of Atom text constructs that carry binary content, and of the
// certificates of a PEM bundle.
#ifndef REPOWATCH_UTIL_BASE64_H_
#define REPOWATCH_UTIL_BASE64_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace repowatch {

// Returns the Base64 form of `bytes`, padded with "=" to a multiple of four characters.
std::string EncodeBase64(std::string_view bytes);

// Decodes `text`, ignoring carriage returns and line feeds. Returns nullopt when the rest is
// not Base64: a character outside the alphabet, a length that is not a multiple of four, or
// padding anywhere but at the end.
std::optional<std::string> DecodeBase64(std::string_view text);

// Decodes `text` as above, but stops after the first quantum that brings the output to
// `max_bytes` or more: the rest of `text` is neither decoded nor checked. Returns nullopt when
// the decoded part is not Base64. For reading the start of a long encoded value cheaply.
std::optional<std::string> DecodeBase64Prefix(std::string_view text, size_t max_bytes);

}  // namespace repowatch

#endif  // REPOWATCH_UTIL_BASE64_H_
